// Board object: life cycle, wrapped driver calls, firmware, bring-up, identity, register access.
#include "VirelHWClass.h"

#include <atomic>
#include <cstring>

#include "VirelHWLock.h"
#include "platform/FileExists.h"
#include "platform/Services.h"

namespace {

// Appended after "Файл " and the file name in LoadImage's report of a missing image file.
const char* const FileMissingTail =
    " не найден! Для корректной работы программы необходимо наличие данного файла!";
const char* const InternalErrorText = "Внутрення ошибка!";
// Mode word that StartMaster passes by pointer to MasterStart.
constexpr std::uint32_t MasterMode = 0x40000000;

// A driver identity text: zero-terminated in a 16-byte buffer unless all 16 bytes are used.
std::string Text16(const char (&Buffer)[16]) {
    // strnlen stops at 16, so a buffer with no zero byte still yields all 16 characters; "ABC"
    // followed by zeros yields "ABC".
    return std::string(Buffer, strnlen(Buffer, sizeof Buffer));
}

} // namespace

// Lock ---------------------------------------------------------------------------------------

TVirelHWClass::TLock::TLock(TVirelHWClass& B) : Board(B) {
    // BoardLock is recursive, so a method may take a nested TLock on the same thread, as
    // SetBuffersSize does when it calls StopMaster.
    Board.BoardLock.lock();
    // LockDepth lets only the outermost TLock's release show the queued boxes and act on
    // QuitPending.
    ++Board.LockDepth;
}

namespace {

// Shows the box; a driver failure's box is then marked closed (also when showing it failed).
// The board object may have been freed while the box was open: only Failures is used after it.
void ShowBox(const std::string& Text, std::optional<TDriverCall> Call, TDriverFailures& Failures) noexcept {
    // ShowBox is noexcept and runs from a destructor, so any exception from the message service is
    // swallowed; the failure's box is still marked closed afterwards.
    try {
        platform::Messages().error(Text);
    } catch (...) {
    }
    if (Call)
        Failures.BoxClosed(*Call);
}

} // namespace

// The queued boxes and the quit flag are taken only at depth 0 and while the lock is still held.
// The boxes are shown only after the unlock, so no box is open while the lock is held.
TVirelHWClass::TLock::~TLock() {
    std::vector<TPendingBox> boxes;
    std::shared_ptr<TDriverFailures> failures;
    bool quit = false;
    if (--Board.LockDepth == 0) {
        // Swapping empties Pending, so a later lock release never shows the same box twice.
        boxes.swap(Board.Pending);
        if (!boxes.empty())
            failures = Board.Failures;
        // QuitPending is reset here, so one internal error requests the quit once.
        quit = Board.QuitPending;
        Board.QuitPending = false;
    }
    Board.BoardLock.unlock();
    for (const TPendingBox& box : boxes)
        ShowBox(box.Text, box.Call, *failures);
    try {
        if (quit)
            platform::Exit().requestQuit(1);
    } catch (...) {
    }
}

// Inside any TLock the box is queued for the outermost release; outside every lock it is shown at
// once.
void TVirelHWClass::Report(std::string Text, std::optional<TDriverCall> Call) {
    if (LockDepth > 0) {
        Pending.push_back({std::move(Text), Call});
        return;
    }
    const std::shared_ptr<TDriverFailures> failures = Failures;
    ShowBox(Text, Call, *failures);
}

// The quit itself is requested only by the outermost TLock's release, so callers invoke this while
// holding a TLock.
void TVirelHWClass::InternalError() noexcept {
    QuitPending = true;
    try {
        Report(InternalErrorText);
    } catch (...) {
    }
}

// RetValue takes every result. Failures->Failed returns true only for a failure that is to be
// reported, so a function failing again during one outage raises no further box. A null driver
// text gives an empty box text.
bool TVirelHWClass::Check(TDriverCall Call, std::int32_t Result, const char* Text) {
    RetValue = Result;
    if (Result == 0) {
        Failures->Succeeded(Call);
        return true;
    }
    if (Failures->Failed(Call)) {
        const char* text = Text != nullptr ? Text : GetErrorMessage();
        Report(text ? text : "", Call);
    }
    return false;
}

// Life cycle ---------------------------------------------------------------------------------

TVirelHWClass::TVirelHWClass(std::uint8_t DeviceNumber) : DeviceNum(DeviceNumber) {
    // A generation that cannot be read counts as 0, as without a board.
    BoardKind = static_cast<std::uint8_t>(TryReadPort(6).value_or(0) >> 24);
}

// StopMaster runs first because ReleaseDevice makes Offline true, after which StopMaster would
// make no driver call.
TVirelHWClass::~TVirelHWClass() {
    StopMaster();
    TLock lock(*this);
    // ReleaseDevice does not check Offline, so device 255 is released as well.
    lock.Guard([&] { ReleaseDevice(); });
}

void TVirelHWClass::ReleaseDevice() {
    // DeviceReleased makes the release happen once; it also turns Offline on, so every later
    // method skips its driver calls.
    if (DeviceReleased)
        return;
    DeviceReleased = true;
    ReleaseDeviceInstance(&DeviceNum); // the result is not looked at
}

// The order here is DMA stop, then device release under its own lock, then exit.
void TVirelHWClass::FatalStop(int Code, bool AtOnce) {
    StopMaster();
    {
        // This lock's scope closes before the exit call, so queued error boxes are shown before
        // the process ends.
        TLock lock(*this);
        lock.Guard([&] { ReleaseDevice(); });
    }
    try {
        if (AtOnce)
            platform::Exit().exitNow(Code);
        else
            platform::Exit().requestQuit(Code);
    } catch (...) {
    }
}

// Firmware -----------------------------------------------------------------------------------

bool TVirelHWClass::LoadImage(const std::string& FPGAName, const std::string& FileName, bool Ram) {
    // The outcome is only recorded under the lock and acted on after release, so the error box is
    // shown before FatalStop ends the process.
    enum class Outcome { Done, Missing, Failed } outcome = Outcome::Done;
    {
        TLock lock(*this);
        if (Offline())
            return !DeviceReleased; // no board: nothing to load; a released device: nothing loaded
        lock.Guard([&] {
            if (!platform::FileExists(FileName)) {
                Report("Файл " + FileName + FileMissingTail);
                outcome = Outcome::Missing;
                return;
            }
            // With Ram set, FPGAName is not used.
            const std::int32_t result = Ram ? RAMLoad(&DeviceNum, FileName.c_str())
                                            : FPGALoad(&DeviceNum, FPGAName.c_str(), FileName.c_str());
            if (!Check(Ram ? TDriverCall::RAMLoad : TDriverCall::FPGALoad, result))
                outcome = Outcome::Failed;
        });
    } // the box is shown here, before anything ends
    switch (outcome) {
    case Outcome::Done:
        return true;
    case Outcome::Missing:
        // A missing RAM image returns true. A missing FPGA image ends the process at once during
        // bring-up, and otherwise only requests the quit.
        if (Ram)
            return true; // a missing RAM image is only reported
        // During the bring-up nothing may run on a board without its image: end at once.
        FatalStop(1, BringingUp);
        return false;
    case Outcome::Failed:
        // A driver failure of either load always ends the process at once.
        FatalStop(1, true);
        return false;
    }
    return false;
}

bool TVirelHWClass::FPGALoading(const std::string& FPGAName, const std::string& FileName) {
    return LoadImage(FPGAName, FileName, false);
}

bool TVirelHWClass::RAMLoading(const std::string& FileName) {
    return LoadImage({}, FileName, true);
}

void TVirelHWClass::SetCarrierFreq(double Freq) {
    TLock lock(*this);
    if (Offline())
        return;
    lock.Guard([&] {
        // Freq is in kHz and the driver gets Hz by pointer, so 1250000 kHz becomes 1.25e9.
        double hz = Freq * 1000.0;
        Check(TDriverCall::SetCarrierMulti, SetCarrierMulti(&DeviceNum, &hz));
    });
}

// Bring-up -----------------------------------------------------------------------------------

void TVirelHWClass::TakeSavedGains(bool NoBoardRun) {
    // The saved first-gain values become live only when that control is manual, or when there is
    // no board.
    if (MCRRU1 != 0 || NoBoardRun) {
        HARU1 = ARUParam.HARU1;
        SARU1 = ARUParam.SARU1;
    }
    for (int ch = 0; ch < ChannelCount; ++ch) {
        MCRRU2[ch] = SARU2.Manual[ch];
        // Without a board nothing is read back: keep every saved level in the live field that
        // the settings are saved from.
        if (MCRRU2[ch] != 0 || NoBoardRun)
            ARU2ye[ch] = SARU2.HARU2[ch];
        // HARU2 ends up holding the saved level of the last manual channel.
        if (MCRRU2[ch] != 0)
            HARU2 = SARU2.HARU2[ch];
    }
}

void TVirelHWClass::BringUpChannel(std::uint8_t ch) {
    // The manual flag and levels must be set before SetARU2_M, which sends them.
    MCRRU2[ch] = SARU2.Manual[ch];
    if (MCRRU2[ch] != 0) {
        ARU2ye[ch] = SARU2.HARU2[ch];
        HARU2 = SARU2.HARU2[ch];
    }
    SetARU2_M(ch);
    SetKindOFModulation_M(ch);
    SetCarrierFreq_M(ch);
    SetClockFreq_M(ch);
    SetDMDChannel(ch);
}

bool TVirelHWClass::InitializeHW_M() {
    if (Offline()) {
        // A released device means a fatal failure already happened, so false is returned and the
        // readers must not start.
        if (DeviceReleased)
            return false; // a fatal failure ended the board's use: no reader may start
        TakeSavedGains(true);
        return true;
    }
    // The RAII flag clears BringingUp on every return, including the early false returns after a
    // failed image load.
    struct TBringUpFlag {
        bool& Flag;
        explicit TBringUpFlag(bool& F) : Flag(F) { Flag = true; }
        ~TBringUpFlag() { Flag = false; }
    } bringUp(BringingUp);

    // DMA is stopped before the firmware is reloaded.
    if (MasterStarted)
        StopMaster();
    {
        TLock lock(*this);
        lock.Guard([&] { GetLConvertorType(&DeviceNum, &LCType); }); // the result is ignored
    }
    // The loader image, then the RAM image, then the demodulator image. A false return means the
    // exit has already been requested.
    if (!FPGALoading("DEM", ExePath() + LoadRamImagePath))
        return false;
    if (!RAMLoading(ExePath() + RamImagePath))
        return false;
    if (!FPGALoading("DEM", ExePath() + DemImagePath))
        return false;
    {
        TLock lock(*this);
        lock.Guard(
            [&] { Check(TDriverCall::ADCLoadMulti, ADCLoadMulti(&DeviceNum), "Не удалось загрузить АЦП!"); });
    }
    // The main window's "РРУ1" box follows the stored manual flag (its click handler programs the
    // first gain control from the levels read back so far). Called without the board lock.
    if (Rru1CheckHook) {
        // The hook runs without the board lock. An exception becomes an internal error under a
        // TLock, so releasing that lock shows the box and requests the quit.
        try {
            Rru1CheckHook(MCRRU1 != 0);
        } catch (...) {
            TLock lock(*this);
            InternalError();
        }
    }
    if (MCRRU1 != 0) {
        HARU1 = ARUParam.HARU1;
        SARU1 = ARUParam.SARU1;
    }
    SetARU1_M();
    SetCentralFreq_M();
    for (std::uint8_t ch = 0; ch < ChannelCount; ++ch)
        BringUpChannel(ch);
    GetBuffers();
    // Code 6 gives IQ blocks of 131072 >> 6 = 2048 bytes in SetBuffersSize on generation 3.
    IQBufSize = 6;
    // SetBuffersSize leaves DMA stopped, so StartMaster must follow it.
    SetBuffersSize();
    StartMaster();
    {
        TLock lock(*this);
        IQChannel.Master = 0;
        IQChannel.StartStop = 0;
        // 17 is 0x11, whose low four bits give channel 1.
        SetIQChannel(17); // channel field 1
    }
    // DeviceReleased is true here only after a fatal failure during this bring-up.
    return !DeviceReleased;
}

// Identity and temperature -------------------------------------------------------------------

std::string TVirelHWClass::FetchText(TDriverCall Kind, std::int32_t (*Call)(std::uint8_t*, char*),
                                     TText16& Field) {
    std::string result;
    TLock lock(*this);
    if (Offline())
        return result;
    lock.Guard([&] {
        char buffer[16] = {};
        if (!Check(Kind, Call(&DeviceNum, buffer)))
            return;
        result = Text16(buffer);
        // Length is the strnlen result (at most 16), while all 16 bytes of the buffer are copied
        // into Chars.
        Field.Length = static_cast<std::uint8_t>(result.size());
        std::memcpy(Field.Chars, buffer, sizeof buffer);
    });
    return result;
}

std::string TVirelHWClass::GetHardwareSN() {
    return FetchText(TDriverCall::GetModuleSerialNumber, GetModuleSerialNumber, HardwareSN);
}

std::string TVirelHWClass::GetModuleVerHardware() {
    return FetchText(TDriverCall::GetModuleVersion, GetModuleVersion, ModuleNumber);
}

bool TVirelHWClass::GetFPGATemp() {
    TLock lock(*this);
    if (Offline())
        return true;
    bool read = false;
    lock.Guard([&] {
        // degrees starts from the old value, and FPGATemp is replaced only after a successful
        // call.
        float degrees = FPGATemp;
        read = Check(TDriverCall::GetFPGATemperature, GetFPGATemperature(&DeviceNum, &degrees));
        if (read)
            FPGATemp = degrees;
    });
    return read;
}

void TVirelHWClass::GetDevParams() {
    TLock lock(*this);
    // Only DeviceReleased is checked, not Offline, so these driver calls are also made on device
    // 255. They bypass Check, so they raise no boxes and leave RetValue alone.
    if (DeviceReleased)
        return;
    lock.Guard([&] {
        char buffer[16];
        auto fetch = [&](std::int32_t (*Call)(std::uint8_t*, char*)) {
            std::memset(buffer, 0, sizeof buffer);
            Call(&DeviceNum, buffer); // the result is not looked at
            return Text16(buffer);
        };
        DevPar.Serial = fetch(GetModuleSerialNumber);
        DevPar.DeviceNum = DeviceNum;
        DevPar.ModuleVersion = fetch(GetModuleVersion);
        GetLConvertorType(&DeviceNum, &DevPar.LCType);
        // Converter type 0 gives the serial "N/A" and leaves LCVer as it was.
        if (DevPar.LCType != 0) {
            DevPar.LCSerial = fetch(GetLConvertorSerialNumber);
            DevPar.LCVer = fetch(GetLConvertorVersion);
        } else {
            DevPar.LCSerial = "N/A";
        }
        // InterfaceVer is the top byte of register 6 and is kept when the read fails. TryReadPort
        // nests a lock on the recursive mutex.
        if (const std::optional<std::uint32_t> word = TryReadPort(6))
            DevPar.InterfaceVer = static_cast<std::uint8_t>(*word >> 24);
    });
}

// Block table and DMA ------------------------------------------------------------------------

void TVirelHWClass::StartMaster() {
    TLock lock(*this);
    if (Offline())
        return;
    lock.Guard([&] {
        // MasterStarted is set before the calls, so it stays true even when they fail.
        MasterStarted = true;
        Check(TDriverCall::MasterLoad, MasterLoad(&DeviceNum, &MemoryData));
        std::uint32_t mode = MasterMode;
        Check(TDriverCall::MasterStart, MasterStart(&DeviceNum, &mode)); // also after a failed MasterLoad
    });
}

void TVirelHWClass::StopMaster() {
    TLock lock(*this);
    if (Offline())
        return;
    lock.Guard([&] {
        MasterStarted = false;
        Check(TDriverCall::MasterStop, MasterStop(&DeviceNum));
    });
}

void TVirelHWClass::GetBuffers() {
    TLock lock(*this);
    if (Offline())
        return;
    lock.Guard([&] { Check(TDriverCall::MasterGetBuffers, MasterGetBuffers(&DeviceNum, &MemoryData)); });
}

BlockDescriptor* TVirelHWClass::Block(int Index) const {
    // The descriptor table exists only after a successful GetBuffers, and indexes outside
    // 0..VIRELM_BLOCKS-1 give nullptr.
    if (MemoryData.Buffers == nullptr || Index < 0 || Index >= VIRELM_BLOCKS)
        return nullptr;
    return static_cast<BlockDescriptor*>(MemoryData.Buffers) + Index;
}

void TVirelHWClass::SetBuffersSize() {
    TLock lock(*this);
    if (Offline())
        return;
    // StopMaster runs while this lock is held, which is allowed because the mutex is recursive.
    StopMaster();
    lock.Guard([&] {
        // Without a table (MasterGetBuffers failed) only the sizes are kept. A late reader may
        // still be taking a block's size (atomically) while the table is rewritten.
        auto setSize = [&](int index, std::uint32_t size) {
            if (BlockDescriptor* block = Block(index))
                std::atomic_ref<std::uint32_t>(block->Size).store(size, std::memory_order_release);
        };
        constexpr std::uint32_t FullBlock = 131072;
        // On any generation other than 3, every block gets the full 131072 bytes.
        if (BoardKind != 3) {
            DefaultBufBytes = FullBlock;
            for (int i = 0; i < VIRELM_BLOCKS; ++i)
                setSize(i, FullBlock);
            return;
        }
        for (int ch = 0; ch < ChannelCount; ++ch) {
            // An out-of-range code falls back to 0. For example, code 3 gives 131072 >> 3 = 16384
            // bytes for each of that channel's blocks.
            if (DMDBufSize[ch] > 13)
                DMDBufSize[ch] = 0;
            const std::uint32_t size = FullBlock >> DMDBufSize[ch];
            ChanBufBytes[ch] = size;
            for (int k = 0; k < VIRELM_BLOCKS_PER_STREAM; ++k)
                setSize(ch * VIRELM_BLOCKS_PER_STREAM + k, size);
        }
        // The IQ code is limited to 0..8; code 8 gives 512-byte blocks.
        if (IQBufSize > 8)
            IQBufSize = 0;
        const std::uint32_t size = FullBlock >> IQBufSize;
        IQBufBytes = size;
        for (int k = 0; k < VIRELM_BLOCKS_PER_STREAM; ++k)
            setSize(IQStream * VIRELM_BLOCKS_PER_STREAM + k, size);
    });
}

// Register access ----------------------------------------------------------------------------

bool TVirelHWClass::WritePort(std::uint32_t Reg, std::uint32_t Value) {
    TLock lock(*this);
    if (Offline())
        return true;
    bool written = false;
    lock.Guard([&] {
        // The word index becomes a byte offset, so register 6 becomes offset 24.
        TRegPair pair{Reg * 4, Value};
        written = Check(TDriverCall::DevOutp, _devoutp(&DeviceNum, &pair));
    });
    return written;
}

bool TVirelHWClass::ReadRegister(std::uint32_t Reg, std::uint32_t& Value) {
    TLock lock(*this);
    // Value is zeroed first, so the offline path returns 0 with true.
    Value = 0;
    if (Offline())
        return true;
    TRegPair pair{Reg * 4, 0};
    bool read = false;
    lock.Guard([&] { read = Check(TDriverCall::DevInp, _devinp(&DeviceNum, &pair)); });
    // Value is taken from the pair even after a failed read.
    Value = pair.Value;
    return read;
}

bool TVirelHWClass::ReadRegisterPair(std::uint32_t RegA, std::uint32_t& A, std::uint32_t RegB,
                                     std::uint32_t& B) {
    // Both reads always run, even when the first one fails.
    const bool first = ReadRegister(RegA, A);
    const bool second = ReadRegister(RegB, B);
    return first && second;
}

std::uint32_t TVirelHWClass::ReadPort(std::uint32_t Reg) {
    std::uint32_t value = 0;
    ReadRegister(Reg, value);
    return value;
}

// Without a board ReadRegister returns true, so this gives 0 rather than none.
std::optional<std::uint32_t> TVirelHWClass::TryReadPort(std::uint32_t Reg) {
    std::uint32_t value = 0;
    if (!ReadRegister(Reg, value))
        return std::nullopt;
    return value;
}
