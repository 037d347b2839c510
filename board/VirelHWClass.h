// The board object: the program's model of its one VIREL-M board and the only code that talks to
// the driver library (virelm).
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "BitClass.h"
#include "Defines.h"
#include "DriverFailures.h"

// First gain control settings as last sent.
struct TARU1 {
    std::uint16_t Level;
    std::uint16_t Gain;
    std::uint8_t LHSwitch;
    std::uint8_t Converter;
    std::uint8_t Manual;
    std::uint8_t Att;
    std::uint8_t Threshold;
};

// Second gain control of one channel as last sent.
struct TARU2M {
    std::uint16_t Gain;
    std::uint8_t Manual;
    std::uint8_t Threshold;
    std::uint16_t Limit;
    std::uint8_t TimeHigh;
    std::uint8_t TimeLow;
};

// IQ stream control. Callers set Master, StartStop and Format; SetIQChannel fills Reset and ChNumber.
struct TIQChannel {
    std::uint8_t Master;    // 1 = the stream runs
    std::uint8_t StartStop; // 1 = one block per control-word write, 0 = continuous
    std::uint8_t Reset;
    std::uint8_t ChNumber;
    std::uint8_t Format; // 0 soft I/Q symbols, 1 complex baseband, 2 wideband ADC samples
};

// Output stream control of one channel: four bytes, also addressable as [0..3].
struct TDMDChannel {
    std::uint8_t DataType; // byte 0
    std::uint8_t Enable;   // byte 1: 1 = output on
    std::uint8_t Count;    // byte 2: items per word
    std::uint8_t Reserved; // byte 3: always 0

    std::uint8_t& operator[](int i) {
        return i == 0 ? DataType : i == 1 ? Enable : i == 2 ? Count : Reserved;
    }
    std::uint8_t operator[](int i) const {
        return i == 0 ? DataType : i == 1 ? Enable : i == 2 ? Count : Reserved;
    }
};

// Board identity.
struct DevsParams {
    std::uint8_t DeviceNum;
    std::uint8_t DeviceSlot; // not filled
    std::string Serial;
    std::uint8_t LCType;
    std::string ModuleVersion;
    std::uint8_t DECVersion; // not filled
    std::string LCSerial;
    std::string LCVer;
    std::uint8_t InterfaceVer;
};

// Saved manual first-gain values (read from the settings, applied at bring-up).
struct TSARU1 {
    std::uint32_t HARU1;
    std::uint32_t SARU1;
};

// Saved manual second-gain values per channel.
struct TSARU2 {
    std::uint32_t HARU2[ChannelCount];
    std::uint8_t Manual[ChannelCount];
};

// Second gain control mode of one channel.
struct TRegARU2 {
    std::uint8_t Kind; // 0 slow, 1 normal, 2 fast, 3 pulse, 4 user (T_hi, T_lo, ARUCoef)
    std::uint8_t T_hi;
    std::uint8_t T_lo;
    double ARUCoef; // threshold coefficient
};

// A text field of a length byte and 16 characters.
struct TText16 {
    std::uint8_t Length;
    char Chars[16];

    std::string Text() const { return std::string(Chars, Length <= 16 ? Length : 16); }
};

// Threads: the methods run on the main thread, except SetIQChannel and SetDMDChannel, which the
// reader threads also call when they stop a recording. Every method that programs or reads the
// board holds the board lock for its whole run, so register words of two threads never mix;
// error boxes raised inside are shown after the lock is released (from a reader thread through
// the main thread). No method lets an exception out.
// A failing driver function is reported once per outage (TDriverFailures); every failure still
// sets RetValue and ends its operation as before. A value whose read failed never becomes a
// field of the board's state: the reading methods then keep the fields and return false.
// Without a board (DeviceNum 255) every method returns at once without a driver call (ReadPort
// gives 0), except GetDevParams and the device release in the destructor.
class TVirelHWClass {
  private:
    std::int32_t RetValue = 0; // result of the last wrapped driver call (0 = success)
    TBitClass BitObject;
    bool MasterStarted = false; // true from StartMaster to StopMaster
    std::uint32_t Dept = 0;     // not used

  public:
    std::uint8_t RecDest = 0;                // 0 file, 1 shared memory
    std::uint8_t DMDBufSize[ChannelCount]{}; // block-size codes 0..13 (generation 3)
    std::uint8_t IQBufSize = 0;              // IQ block-size code 0..8 (generation 3)
    std::uint8_t ChanBufSizeOld = 0;         // persisted only
    std::uint8_t LCType = 0;                 // L-band converter type
    std::uint8_t DeviceNum = 255;            // driver device index; 255 = no board
    std::uint8_t SlotNum = 0;                // slot of the board
    TMapMemData MemoryData{};                // block table header (GetBuffers)
    TText16 HardwareSN{};                    // board serial (GetHardwareSN)
    TText16 ModuleNumber{};                  // module version (GetModuleVerHardware)
    std::uint32_t HARU1 = 0;                 // manual attenuator code, first gain control
    std::uint32_t SARU1 = 0;                 // manual gain, first gain control, converter type 0
    std::uint32_t HARU2 = 0;                 // manual gain of the second gain control being sent
    std::uint32_t MaxARU2 = 0;               // limit of the second gain control
    std::uint8_t DemMode = 0;                // 0 L-band converter, 1 IF 140 MHz, 2 IF 70 MHz
    bool DECLoaded = false;                  // an FEC decoder was loaded
    bool RSLoaded = false;                   // the Reed-Solomon stage was loaded
    float FPGATemp = 0;                      // demodulator FPGA temperature, deg C
    std::uint8_t APCH = 0;                   // persisted only
    float Cod1 = 0;                          // code rate of the loaded FEC decoder
    float Cod2 = 0;                          // code rate of the Reed-Solomon stage (1 = off)
    TARU1 ARU1{};                            // first gain control as last sent
    bool LoadDecOnStart = false;             // load the decoder chain at start
    std::uint8_t SNRKind = 0;                // 0 "Ps/Pn", 1 "Eb/No"
    bool ARU2Spectr = false;                 // the spectrum window is open
    bool SyncCarrFreq_M[ChannelCount]{};     // carrier locked
    bool SyncClockFreq_M[ChannelCount]{};    // clock locked
    // Register shadows, named after their offset from the demodulator block base $080.
    std::uint32_t DEM_B0 = 0; // $130 mode word; last carrier measurement read
    std::uint32_t DEM_30 = 0;
    std::uint32_t DEM_70 = 0;
    std::uint32_t DEM_10 = 0;
    std::uint32_t DEM_90 = 0;                    // $110
    std::uint32_t DEM_A0 = 0;                    // $120
    std::uint32_t DEM_80 = 0;                    // $100, last status read
    std::uint32_t DEM_20 = 0;                    // $0A0, last clock measurement read
    std::uint32_t DEM_0 = 0;                     // $080
    std::uint32_t DEM_E0 = 0;                    // $160
    std::uint32_t DEM_F0 = 0;                    // $170
    TIQChannel IQChannel{};                      // IQ stream control
    TDMDChannel DMDChannel[ChannelCount]{};      // output stream control per channel
    std::uint16_t Diap[ChannelCount]{};          // clock-path range code
    std::uint16_t Kdec[ChannelCount]{};          // decimation factor
    std::uint16_t KShift[ChannelCount]{};        // decimation shift
    std::uint16_t Kvps[ChannelCount]{};          // samples per symbol (4)
    std::uint8_t MCRRU2[ChannelCount]{};         // 1 = second gain control manual
    std::uint8_t MCRRU1 = 0;                     // 1 = first gain control manual
    std::uint8_t Treshold_M[ChannelCount][3]{};  // second-gain threshold, mode-word threshold, unused
    TARU2M ARU2M{};                              // second gain control of the channel last sent
    TSARU1 ARUParam{};                           // saved manual first-gain values
    TSARU2 SARU2{};                              // saved manual second-gain values
    std::uint8_t CurrentChannel = 0;             // channel selected in the windows, 0..15
    double CentralFreq = 0;                      // converter centre frequency, kHz
    std::uint8_t MCModKind[ChannelCount]{};      // 0 BPSK, 1 QPSK, 2 OQPSK, 3 8PSK, 4 16QAM, 5 8QAM
    double MCCarrFreq[ChannelCount]{};           // carrier, kHz
    double MCClockFreq[ChannelCount]{};          // symbol clock, kHz
    std::uint8_t MCFilter[ChannelCount]{};       // receive filter 0..9
    std::uint8_t MCFapch[ChannelCount]{};        // PLL band 0..3
    double MCPerStep[ChannelCount]{};            // spin-button step, kHz
    std::uint8_t MCClockFreqMon[ChannelCount]{}; // clock tracking: 0 on, 1 off
    std::uint8_t MCCarrMon[ChannelCount]{};      // carrier tracking: 0 on, 1 off
    std::uint8_t MCAPCH[ChannelCount]{};         // AFC: 0 off, 1 on
    double MCCarrFreqMeas[ChannelCount]{};       // measured carrier, MHz
    double MCClockFreqMeas[ChannelCount]{};      // measured clock, MHz
    TRegARU2 RegARU2Arr[ChannelCount]{};         // second gain control mode
    std::uint32_t MCARU1Hard = 0;                // first gain discrete attenuation, dB (type 0)
    double MCARU1HardNew = 0;                    // first gain attenuation, dB (type 1)
    std::uint32_t AR1Newye = 0;                  // raw first gain code (type 1)
    std::uint32_t MCARU1Soft = 0;                // smooth attenuator step (type 0)
    std::uint32_t ARU2ye[ChannelCount]{};        // raw second gain level, 12 bits
    double MCARU2[ChannelCount]{};               // second gain, dB
    std::uint8_t RecFormat[ChannelCount]{};      // record format 0..6
    bool RecChEnabled[ChannelCount]{};           // channel selected for recording
    DevsParams DevPar{};                         // board identity

    // Board lifecycle -----------------------------------------------------------------------

    // Keeps the device number and reads BoardKind from register 6 (0 without a board).
    explicit TVirelHWClass(std::uint8_t DeviceNumber);
    // Stops DMA and releases the device (also device 255; once only).
    ~TVirelHWClass();
    TVirelHWClass(const TVirelHWClass&) = delete;
    TVirelHWClass& operator=(const TVirelHWClass&) = delete;

    // Loads an FPGA image ("DEM", "DEC", "RS"). Missing file or driver failure: reported, DMA
    // stopped and the device released, then the process ends with exit code 1 (during the
    // bring-up at once; later a missing file asks the application to end). Returns false then,
    // and on a device already released that way. True without a board. Blocks for the load.
    bool FPGALoading(const std::string& FPGAName, const std::string& FileName);
    // Loads the RAM image. A missing file is only reported (true); a driver failure is fatal as
    // in FPGALoading (false).
    bool RAMLoading(const std::string& FileName);
    // Tunes the L-band converter to Freq kHz.
    void SetCarrierFreq(double Freq);
    // The board's bring-up. Returns false when it met a fatal failure (firmware); the exit has
    // then been requested and DMA is stopped and the device released: the caller must not start
    // the readers; also false on a device already released that way. True without a board,
    // where it only takes the saved manual gains into the live fields.
    bool InitializeHW_M();
    // Board serial and module version texts; empty after a failure.
    std::string GetHardwareSN();
    std::string GetModuleVerHardware();
    // Demodulator FPGA temperature into FPGATemp; false when the query failed (FPGATemp kept).
    bool GetFPGATemp();
    // Hands the block table to the driver and starts DMA.
    void StartMaster();
    // Stops DMA.
    void StopMaster();
    // Fills MemoryData from the driver.
    void GetBuffers();
    // Stops DMA and writes the block sizes into the 68 descriptors; DMA stays stopped.
    void SetBuffersSize();
    // One 32-bit board register by word index. WritePort: false when the write failed.
    bool WritePort(std::uint32_t Reg, std::uint32_t Value);
    // The register's value: what the driver left in the access pair, 0 when it wrote nothing
    // (also after a failure) and without a board.
    std::uint32_t ReadPort(std::uint32_t Reg);
    // The register's value, or none when the read failed (0 without a board).
    std::optional<std::uint32_t> TryReadPort(std::uint32_t Reg);
    // Fills DevPar (no error boxes; results of the identity calls not looked at).
    void GetDevParams();

    // Descriptor of block Index (0..67) of the table, or nullptr before GetBuffers.
    BlockDescriptor* Block(int Index) const;

    // Channel programming (ch 0..15; a larger number does nothing) ---------------------------

    // Tunes the converter to CentralFreq.
    void SetCentralFreq_M();
    // Carrier oscillator word of MCCarrFreq[ch] to $090 + ch.
    void SetCarrierFreq_M(std::uint8_t ch);
    // Diap, Kdec, KShift, Kvps of the channel from MCClockFreq[ch].
    void GetCoeff_M(std::uint8_t ch);
    // Clock oscillator, decimation and receive filter of the channel.
    void SetClockFreq_M(std::uint8_t ch);
    // The 32 coefficients of filter MCFilter[ch] to $0D0 + ch.
    void LoadFilter_M(std::uint8_t ch);
    // Mode word, thresholds and second gain control after a change of modulation, PLL band,
    // tracking or AFC.
    void SetKindOFModulation_M(std::uint8_t ch);
    // Completes the mode word in DEM_B0 and writes it to $130 + ch.
    void SetPLL_M(std::uint8_t ch);
    // Treshold_M[ch] by MCModKind[ch].
    void GetTshold_M(std::uint8_t ch);
    // First gain control to $080.
    void SetARU1_M();
    // Second gain control of the channel to $110 + ch and $120 + ch.
    void SetARU2_M(std::uint8_t ch);
    // The reads below return false when a register read failed; the fields then keep their
    // values. Lock state of the channel into SyncCarrFreq_M, SyncClockFreq_M.
    bool GetSyncStatus_M(std::uint8_t ch);
    // Measured carrier and clock (MHz) of the channel.
    bool GetMeasure_M(std::uint8_t ch);
    // Gain read-backs of both gain controls (nothing read for converter types above 1).
    bool ReadARU_M(std::uint8_t ch);
    // IQ stream control word to $160 for channel ch (its low four bits). Any thread.
    void SetIQChannel(std::uint8_t ch);
    // Output stream control of the channel to $170 + ch (pack table first). Any thread.
    void SetDMDChannel(std::uint8_t ch);
    // Streams the 32-bit words of a pack table file to $081 (a tail of 1 to 3 bytes is not
    // written). A missing file, and one holding more than a table's PackTableWords words, is
    // reported and nothing of it is written.
    void PackMode_M(const std::string& FileName);

  private:
    class TLock;
    friend class TLock;

    // No board, or the device was released after a fatal failure: no driver call is made.
    bool Offline() const { return DeviceNum == 255 || DeviceReleased; }
    // Wrapped driver call: result into RetValue; on failure Text (by default the driver's text)
    // is queued for an error box unless this outage of the function has been reported already.
    bool Check(TDriverCall Call, std::int32_t Result, const char* Text = nullptr);
    // Queues an error box for the moment the lock is released; with Call, the box of that
    // function's failure.
    void Report(std::string Text, std::optional<TDriverCall> Call = std::nullopt);
    // The register's value into Value; false when the driver call failed.
    bool ReadRegister(std::uint32_t Reg, std::uint32_t& Value);
    // Both registers are read, in this order; false when either read failed (a value is taken
    // only from the pair).
    bool ReadRegisterPair(std::uint32_t RegA, std::uint32_t& A, std::uint32_t RegB, std::uint32_t& B);
    // "Внутрення ошибка!" and a request to end the application.
    void InternalError() noexcept;
    // DMA stopped, device released, then the process ends with Code.
    void FatalStop(int Code, bool AtOnce);
    void ReleaseDevice();
    bool LoadImage(const std::string& FPGAName, const std::string& FileName, bool Ram);
    // A wrapped identity-text call into Field; the text, or empty after a failure.
    std::string FetchText(TDriverCall Kind, std::int32_t (*Call)(std::uint8_t*, char*), TText16& Field);
    void TakeSavedGains(bool NoBoardRun);
    void BringUpChannel(std::uint8_t ch);

    mutable std::recursive_mutex BoardLock;
    int LockDepth = 0; // nesting of BoardLock on its holder
    struct TPendingBox {
        std::string Text;
        std::optional<TDriverCall> Call; // the failing function, for a driver failure
    };
    std::vector<TPendingBox> Pending; // error boxes waiting for the lock's release
    std::shared_ptr<TDriverFailures> Failures = std::make_shared<TDriverFailures>();
    bool QuitPending = false; // an internal error asks the application to end
    bool DeviceReleased = false;
    bool BringingUp = false; // inside InitializeHW_M
};
