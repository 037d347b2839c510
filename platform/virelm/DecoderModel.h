// The board's decoder FPGA (registers 512..639) and Reed-Solomon FPGA (640..767) as the simulated
// board models them: it keeps what the loaders write (control words, the frame-sync, scrambler,
// product-code and Reed-Solomon register files, the modulation table) and answers from it
// whether the loaded chain undoes a channel's transmit chain, the sync flags, the error counters
// and the code rates of the decoder output. README.md lists the chains that match.
// Not thread-safe: the board holds its lock around every call.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "StreamSettings.h"
#include "TransmitChain.h"

namespace virelm::sim {

struct FirmwareState;

// What the decoder sees of one channel.
struct DecoderChannel {
    bool feeds = false;  // channels 1..8 (indices 0..7) feed the decoder chain
    bool locked = false; // carrier and clock locked
    Modulation modulation = Modulation::Qpsk;
    double clockHz = 0;
    TxChain tx{};
};

class DecoderModel {
  public:
    DecoderModel(double snrDb, std::uint64_t seed) : snrDb_(snrDb), seed_(seed) {}

    // An image load clears its FPGA's registers; the modulation table stays.
    void clearDecoder();
    void clearReedSolomon();
    // A register write (indices 512..767); fw tells which images are loaded.
    void write(std::uint32_t index, std::uint32_t value, const FirmwareState& fw);

    // Bit 0 of 513: the decoder is synchronised on the channel.
    bool decoderSync(const FirmwareState& fw, const DecoderChannel& c) const;
    // Bits 0 and 1 of 641.
    std::uint32_t rsSync(const FirmwareState& fw, const DecoderChannel& c) const;
    // The chain's output is the channel's source data.
    bool undoes(const FirmwareState& fw, const DecoderChannel& c) const;
    // Code rates of the loaded stages (1 for a stage that passes its data through).
    double cod1(const FirmwareState& fw) const;
    double cod2(const FirmwareState& fw) const;

    // Reads of the error counters of channel ch: 514, 515, 516 (a read of 514 takes a new count)
    // and 524 with index 122 (takes a new product-code count) or 123.
    std::uint32_t readCounter(std::uint32_t index, unsigned ch, const FirmwareState& fw,
                              const DecoderChannel& c);
    // Low byte of a product-code register (reads of 524).
    std::uint32_t readTpc(unsigned ch, const FirmwareState& fw, const DecoderChannel& c);

    // Bytes of the last complete modulation table (513 := 0, bytes through 514/515, 513 := 255
    // under the table loader).
    const std::vector<std::uint8_t>& modulationTable() const { return table_; }

    // Bit-error probability of the symbols' hard decisions at Es/N0 (dB) for a modulation.
    static double RawBitErrorRate(Modulation m, double esN0Db);

  private:
    enum class DecImage { None, TableLoader, K7, K8, Trellis, Tpch2, Tpch4, Tpch8, Tpch16, Tpc, Other };
    enum class RsImage { None, Off, Iess, C, Dvb204, Dvb160, Other };
    static DecImage DecKind(const FirmwareState& fw);
    static RsImage RsKind(const FirmwareState& fw, unsigned* twoT = nullptr);

    std::uint32_t syncField(unsigned i) const { return sync_[i] & 0xFF; }
    bool productCodeMatches(const DecoderChannel& c) const;
    bool descramblerUndoes(std::uint32_t control, std::uint32_t polynomial) const;
    std::uint32_t draw(unsigned ch, std::uint32_t n, double p);

    double snrDb_;
    std::uint64_t seed_;

    // Decoder FPGA.
    std::uint32_t control_ = 0; // 512
    std::uint32_t divisor_ = 0; // 513 as written
    std::uint32_t syncIndex_ = 0, scrIndex_ = 0, tpcIndex_ = 0;
    std::array<std::uint32_t, 32> sync_{}; // 516 / 517
    std::array<std::uint32_t, 32> scr_{};  // 522 / 523
    std::array<std::uint32_t, 256> tpc_{}; // 524 / 525
    std::uint32_t descr1_ = 0;             // 520
    bool tableLoading_ = false;
    std::vector<std::uint8_t> pending_, table_;
    // Reed-Solomon FPGA.
    std::uint32_t rsControl_ = 0; // 640
    std::uint32_t rsIndex_ = 0, descr2Index_ = 0;
    std::array<std::uint32_t, 8> rsParams_{};   // 642 / 643
    std::uint32_t descr2_ = 0;                  // 648
    std::array<std::uint32_t, 4> descr2Poly_{}; // 650 / 651

    // Error counts: the last count taken and the number taken per channel.
    std::uint32_t latched_ = 0, tpcLatched_ = 0;
    std::array<std::uint64_t, 16> draws_{};
};

} // namespace virelm::sim
