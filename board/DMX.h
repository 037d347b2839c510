// Settings record of the demultiplexer window (fmDMX.DMX); plain data.
#pragma once

#include <cstdint>
#include <string>

// Additional framing level.
struct TDopLevel {
    bool ON_OFF{};
    std::uint8_t Kind{};         // 0 "IBS", 1 "IDR", 2 "EDMAC", 3 "K2944", 4 "K128"
    std::uint8_t Inversion{};    // 0 off, 1 on
    std::uint16_t IBSPeriod{};   // IBS period, 48 and above
    std::uint16_t IBSKadr{};     // IBS frame, 8..256
    std::uint8_t IBSDecrmb{};    // IBS descrambler: 0 off, 1 on
    std::uint8_t IDRSpeed{};     // 0 "1544", 1 "2048", 2 "6144", 3 "8448"
    std::uint16_t EDMACPeriod{}; // EDMAC period, 128 and above
    std::uint16_t K2944SKadr{};  // K2944 superframe, 2..256
    std::uint16_t K2944Kadr{};   // K2944 frame, 8..256
};

// Second multiplex level.
struct TSecondLevel {
    bool ON_OFF{};
    std::uint8_t Kind{};      // 0 "G.742", 1 "G.743", 2 "G.745", 3 "G.747", 4 "G.747B"
    std::uint8_t NumThread{}; // tributary stream 0..3 (shown 1..4)
    std::uint8_t Inversion{}; // 0 off, 1 on
};

// First multiplex level.
struct TFirstLevel {
    bool ON_OFF{};
    std::uint8_t Kind{};      // 0 "G.732-16", 1 "G.732-0", 2 "G.733-12", 3 "G.733-24"
    std::uint8_t Inversion{}; // 0 off, 1 on
};

// Mask-driven demultiplexer.
struct TDemux {
    bool ON_OFF{};
    std::uint8_t WhereOn{}; // 0 "Доп. уровень", 1 "1-й уровень"
    std::uint8_t Sync{};    // 0 "Кадр", 1 "Суперкадр"
    std::string Mask;       // path of the mask file
};

// Non-standard frame.
struct TNS {
    bool ON_OFF{};
    std::uint8_t WhereOn{};   // 0 "Доп. уровень", 1 "1-й уровень"
    std::uint8_t Inversion{}; // 0 off, 1 on
    std::string Descript;     // path of the frame description file
};

struct TDMX {
    bool DMXON{}; // the stage as a whole is on
    TDopLevel DopLevel;
    TSecondLevel SecondLevel;
    TFirstLevel FirstLevel;
    TDemux Demux;
    TNS NS;
};
