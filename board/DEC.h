// Settings record of the FEC decoder window: decoder kind and the parameters of every kind.
// Plain data; the decoder window owns one instance (fmDEC.DEC), the settings store fills it.
#pragma once

#include <cstdint>
#include <string>

// Convolutional K=7 decoder: rate index 0 "НСК 1/2", 1 "НСК 3/4", 2 "НСК 7/8".
struct TNSK {
    std::uint8_t Kind{};
};

// Systematic-code decoder: rate index, puncturing order 0 "ПД", 1 "ДП".
struct TSSK {
    std::uint8_t Kind{};
    std::uint8_t Vikol{};
};

// DVB convolutional decoder: 0 "DVB 2/3", 1 "DVB 3/4", 2 "DVB 5/6", 3 "DVB 7/8".
struct TDVB {
    std::uint8_t Kind{};
};

// Trellis decoder: 0 "Trellis 2/3".
struct TTrellis {
    std::uint8_t Kind{};
};

// "РВК" decoder: 0 "РВК 1/2", 1 "РВК 3/4", 2 "РВК 7/8".
struct TRVK {
    std::uint8_t Kind{};
};

// Parameters of a product code (the non-standard TPC-Hamming page).
struct TTPCOptions {
    std::uint16_t nX{};         // X component code length, 1..128
    std::uint16_t kX{};         // X information length, 1..128
    std::uint16_t nY{};         // Y component code length, 1..128
    std::uint16_t kY{};         // Y information length, 1..128
    std::uint16_t nZ{};         // Z component code length, 0..16 (0: two-dimensional code)
    std::uint16_t kZ{};         // Z information length, 0..16
    std::uint16_t Reduce1{};    // shortening of the first axis, 0..128
    std::uint16_t Reduce2{};    // shortening of the first plane, 0..128
    std::uint16_t NumBlocks{};  // code blocks per frame, 1..511
    std::uint16_t UWLen{};      // unique word length in bits, 1..96
    std::string UW0_31;         // unique word bits 0-31, hexadecimal text
    std::string UW32_63;        // unique word bits 32-63, hexadecimal text
    std::string UW64_95;        // unique word bits 64-95, hexadecimal text
    std::uint8_t UWDel{};       // unique word removed: 0 "До ПУ", 1 "После ПУ"
    std::uint8_t DPRMG{};       // de-interleaver: 0 "Откл.", 1 "Вкл."
    std::uint16_t SyncGain{};   // sync threshold while searching, 1..8
    std::uint16_t FindGain{};   // sync threshold while checking, 1..8
    std::uint32_t AddSCRPol{};  // additive scrambler polynomial
    std::uint32_t AddSCRSet{};  // additive scrambler initial state
    std::uint8_t AddSCRON{};    // additive scrambler removed: 0 "После Дек.", 1 "До Дек."
    std::uint8_t MODCode{};     // 16QAM table: 0 "EN300744", 1 "EN300429", 2 "Comtech AHA", 3 file
    std::string ModeCodeFile;   // full path of the operator's table file (MODCode 3)
    std::uint16_t DelLastBit{}; // last information bits removed, 0..8192
    std::uint8_t AddScrSync{};  // additive scrambler sync: 0 "По кадру", 1 "По суперкадру"
    std::uint8_t DopOs{};       // additional parity: 0 "Откл.", 1 "Вкл."
};

// TPC-Hamming decoder: code index 0..11 (11 "Нестандарт" uses TPCOptions).
struct TTPCH {
    std::uint8_t Kind{};
    TTPCOptions TPCOptions;
};

// TPC decoder: code index 0 "(32,26)x(32,21)"; TPCOptions is declared only.
struct TTPC {
    std::uint8_t Kind{};
    TTPCOptions TPCOptions;
    std::uint16_t NumBlocks{}; // blocks per frame, 1..511
};

// LDPC parameters (stored and shown only).
struct TLDPC {
    std::uint32_t BlockLen{}; // block size, 1..65536
    std::uint16_t UWLen{};    // unique word length, 1..96
    std::string UW0_31;
    std::string UW32_63;
    std::string UW64_95;
    std::uint32_t IfBlockLen{};  // information block length, 1..65536
    std::uint8_t DPRMG{};        // de-interleaver: 0 "Откл.", 1 "Вкл."
    std::uint32_t RowCount{};    // rows, 1..16384
    std::uint16_t ColCount{};    // columns, 1..8
    std::uint8_t ColReadOrder{}; // 0 "Прямой", 1 "Обратный"
    std::uint16_t AddSCRPol{};   // additive scrambler polynomial
    std::uint16_t AddSCRSet{};   // additive scrambler initial state
};

// All settings of the FEC decoder.
struct TDEC {
    bool DECON_OFF{};       // decoder on in the main window's chain list
    std::uint8_t DECKind{}; // decoder kind, index into the kind list (0..8)
    TNSK NSK;
    TSSK SSK;
    TDVB DVB;
    TTrellis Trellis;
    TRVK RVK;
    TTPCH TPCH;
    TTPC TPC;
    TLDPC LDPC;
};
