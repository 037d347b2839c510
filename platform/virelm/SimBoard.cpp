/*
 * Simulates the board's driver-facing operations: each public call checks its arguments, takes
 * lock_, updates the RegisterFile, the input model or the block table, and then notifies the
 * StreamEngine so running streams pick up the change. The engine calls back settingsLocked, under
 * the same lock, to learn what each stream carries, which is derived from the written output, mode
 * and clock words and the firmware state. Byte addresses are turned into word indices by Index.
 * Bad arguments and out-of-order calls throw DriverError with a code and a message.
 */
#include "SimBoard.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "DriverError.h"

namespace virelm::sim {

namespace {

// Only the file name is kept, upper-cased byte by byte, so image names compare regardless of
// directory or letter case.
std::string FileNameUpper(const std::string& path) {
    std::string name = std::filesystem::path(path).filename().string();
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::toupper(c); });
    return name;
}

// An image must be an existing, non-empty regular file.
void CheckImage(const std::string& path) {
    // The error_code overloads turn filesystem failures into the DriverError thrown below instead
    // of filesystem exceptions.
    std::error_code ec;
    if (path.empty() || !std::filesystem::is_regular_file(path, ec))
        throw DriverError(VIRELM_E_FILE, "Файл образа не найден: " + path);
    auto size = std::filesystem::file_size(path, ec);
    // On failure file_size sets ec, so ec is checked before size is used.
    if (ec)
        throw DriverError(VIRELM_E_FILE, "Файл образа не читается: " + path);
    if (size == 0)
        throw DriverError(VIRELM_E_FILE, "Файл образа пуст: " + path);
}

} // namespace

SimBoard::SimBoard(const DeviceConfig& device, const SimConfig& config, BlockTable& table, bool threads,
                   double speed)
    : device_(device), config_(config), regs_(config), inputs_(config), table_(table),
      engine_(lock_, table_, [this](unsigned st) { return settingsLocked(st); }) {
    {
        std::lock_guard guard(lock_);
        // The speed is set under the lock because the engine's Locked methods are called with it
        // held.
        engine_.setSpeedLocked(speed);
    }
    engine_.openEvents(device_.slot);
    // Engine threads start only when the caller asks for them.
    if (threads)
        engine_.setThreads(true);
}

SimBoard::~SimBoard() {
    // Threads are switched off before the members are destroyed.
    engine_.setThreads(false);
}

std::uint32_t SimBoard::Index(std::uint32_t address) {
    // The address must be 4-byte aligned and below 4096: 0x4C0 maps to word 0x130.
    if (address % 4 != 0 || address / 4 >= RegisterFile::kCount)
        throw DriverError(VIRELM_E_ARGUMENT, "Неверный адрес регистра: " + std::to_string(address));
    return address / 4;
}

void SimBoard::loadFpga(const std::string& fpga, const std::string& path) {
    // Only the exact names DEM, DEC and RS are accepted.
    if (fpga != "DEM" && fpga != "DEC" && fpga != "RS")
        throw DriverError(VIRELM_E_ARGUMENT, "Неизвестная ПЛИС: " + fpga);
    // The image is checked before locking, so a missing or empty file leaves the board unchanged.
    CheckImage(path);
    const std::string name = FileNameUpper(path);
    std::lock_guard guard(lock_);
    FirmwareState& fw = regs_.firmware();
    if (fpga == "DEM") {
        regs_.clearDemodulator();
        // LOAD_RAM.BIT puts the demodulator in loader mode; any other name counts as a working
        // image. ramLoaded and adcLoaded are not cleared here, so the sequence is loader image,
        // loadRam, then a working image.
        fw.loaderImage = name == "LOAD_RAM.BIT";
        fw.demWorking = !fw.loaderImage;
        // The new image starts with its streams off.
        engine_.iqControlLocked(0);
        for (unsigned ch = 0; ch < 16; ++ch)
            engine_.outputControlLocked(ch, 0);
    } else if (fpga == "DEC") {
        regs_.clearDecoder();
        // DEC_RAM.BIT is the table loader, not a working decoder.
        fw.decWorking = name != "DEC_RAM.BIT";
        fw.decImage = name;
    } else {
        regs_.clearReedSolomon();
        fw.rsLoaded = true;
        fw.rsImage = name;
    }
    engine_.changedLocked();
}

void SimBoard::loadRam(const std::string& path) {
    {
        std::lock_guard guard(lock_);
        // RAM may only be loaded through the loader image; the flag is tested and set in separate
        // lock scopes, with the file check between them done unlocked.
        if (!regs_.firmware().loaderImage)
            throw DriverError(VIRELM_E_SEQUENCE,
                              "ПЛИС DEM не в режиме загрузки ОЗУ (нужен образ LOAD_RAM.BIT)");
    }
    CheckImage(path);
    std::lock_guard guard(lock_);
    regs_.firmware().ramLoaded = true;
    engine_.changedLocked();
}

void SimBoard::loadAdc() {
    std::lock_guard guard(lock_);
    regs_.firmware().adcLoaded = true;
    engine_.changedLocked();
}

void SimBoard::tuneConverter(double hz) {
    std::lock_guard guard(lock_);
    regs_.firmware().converterHz = hz;
    engine_.changedLocked();
}

void SimBoard::getBuffers(TMapMemData& header) {
    std::lock_guard guard(lock_);
    table_.FillHeader(header);
}

void SimBoard::load(const TMapMemData& header) {
    std::lock_guard guard(lock_);
    // The block table cannot be replaced while DMA runs.
    if (engine_.dmaRunningLocked())
        throw DriverError(VIRELM_E_SEQUENCE, "Таблица блоков загружается при запущенном DMA");
    table_.Load(header);
}

void SimBoard::start(std::uint32_t mode) {
    std::lock_guard guard(lock_);
    // Only master mode is accepted, and only after the block table is loaded.
    if (mode != VIRELM_MASTER_MODE)
        throw DriverError(VIRELM_E_ARGUMENT, "Неверный режим DMA: " + std::to_string(mode));
    if (!table_.loaded())
        throw DriverError(VIRELM_E_SEQUENCE, "Таблица блоков не загружена (MasterLoad)");
    engine_.dmaStartLocked();
}

void SimBoard::stop() {
    std::lock_guard guard(lock_);
    engine_.dmaStopLocked();
}

void SimBoard::write(std::uint32_t address, std::uint32_t value) {
    const std::uint32_t index = Index(address);
    std::lock_guard guard(lock_);
    // The word is stored first, so the oscillator and clock values passed on below already use it.
    regs_.write(index, value);
    if (index >= RegisterFile::kCarrier && index < RegisterFile::kCarrier + 16)
        inputs_.carrierWritten(index - RegisterFile::kCarrier, regs_.oscillatorHz(index - RegisterFile::kCarrier),
                               regs_.firmware().converterHz);
    else if (index >= RegisterFile::kDecim && index < RegisterFile::kDecim + 16)
        inputs_.clockWritten(index - RegisterFile::kDecim, regs_.clockHz(index - RegisterFile::kDecim));
    // IQ control and output words go straight to the engine; every other write just tells it
    // something changed.
    if (index == RegisterFile::kIqControl)
        engine_.iqControlLocked(value);
    else if (index >= RegisterFile::kOutput && index < RegisterFile::kOutput + 16)
        engine_.outputControlLocked(index - RegisterFile::kOutput, value);
    else
        engine_.changedLocked();
}

std::uint32_t SimBoard::read(std::uint32_t address) {
    const std::uint32_t index = Index(address);
    std::lock_guard guard(lock_);
    return regs_.read(index);
}

StreamSettings SimBoard::settings(unsigned stream) {
    std::lock_guard guard(lock_);
    return settingsLocked(stream);
}

FirmwareState SimBoard::firmware() {
    std::lock_guard guard(lock_);
    return regs_.firmware();
}

std::uint32_t SimBoard::written(std::uint32_t index) {
    std::lock_guard guard(lock_);
    // An out-of-range index reads 0 instead of throwing.
    return index < RegisterFile::kCount ? regs_.written(index) : 0;
}

std::array<std::uint16_t, 32> SimBoard::filter(unsigned channel) {
    std::lock_guard guard(lock_);
    // The channel is masked to 0..15.
    return regs_.filter(channel & 15);
}

void SimBoard::setOverheat(const std::string& fpga, bool on) {
    std::lock_guard guard(lock_);
    // Names other than DEC and RS are ignored.
    if (fpga == "DEC")
        regs_.setOverheat(on, regs_.rsOverheat());
    else if (fpga == "RS")
        regs_.setOverheat(regs_.decOverheat(), on);
}

std::vector<std::uint8_t> SimBoard::decoderTable() {
    std::lock_guard guard(lock_);
    return regs_.decoderTable();
}

void SimBoard::setSpeed(double speed) {
    std::lock_guard guard(lock_);
    engine_.setSpeedLocked(speed);
}

// Must be called with lock_ held. SNR and seed are always filled in; everything else stays default
// unless the stream is enabled.
StreamSettings SimBoard::settingsLocked(unsigned stream) const {
    StreamSettings s;
    s.snrDb = config_.snrDb;
    s.seed = config_.seed;
    if (stream < 16) {
        const unsigned ch = stream;
        const std::uint32_t word = regs_.written(RegisterFile::kOutput + ch);
        // Bit 4 of the output word enables the stream; bits 0..3 give the data type and bits
        // 16..20 the items per word minus 1. Example: 0x00030018 is enabled, type 8, 4 items per
        // word.
        if (!((word >> 4) & 1))
            return s;
        s.channel = ch;
        s.tx = config_.tx[ch];
        s.modulation = regs_.modulation(ch);
        s.clockHz = regs_.clockHz(ch);
        s.dataType = word & 15;
        s.itemsPerWord = ((word >> 16) & 31) + 1;
        switch (s.dataType) {
        case 7:
            s.kind = StreamKind::DemodSoft;
            break;
        case 8:
            s.kind = StreamKind::DecoderOut;
            // The decoder runs only for channels 0..7 with a working decoder image.
            s.decoderRunning = regs_.firmware().decWorking && ch < 8;
            s.codeRate = regs_.decoderRate();
            s.decoderGarbled = !regs_.decoderUndoes(ch);
            break;
        case 10:
            s.kind = StreamKind::DemodIq8;
            break;
        default:
            // Types 0..6 are packed labels; 9 and 11..15 give zero data.
            s.kind = s.dataType <= 6 ? StreamKind::DemodPacked : StreamKind::DemodZero;
            break;
        }
        if (s.kind == StreamKind::DemodPacked)
            s.packTable = regs_.packTable(s.modulation);
        return s;
    }
    // Streams of 16 and up other than the enabled IQ stream return the defaults.
    if (stream != StreamEngine::kIqStream || !engine_.streamEnabledLocked(stream))
        return s;
    const unsigned ch = engine_.iqChannelLocked();
    s.channel = ch;
    s.tx = config_.tx[ch & 15];
    s.modulation = regs_.modulation(ch);
    s.clockHz = regs_.clockHz(ch);
    // IQ format 0 gives symbols, 1 and 2 baseband and wideband described by the input model; any
    // other format leaves the kind at its default.
    switch (engine_.iqFormatLocked()) {
    case 0:
        s.kind = StreamKind::IqSymbols;
        break;
    case 1:
    case 2:
        s.kind = engine_.iqFormatLocked() == 1 ? StreamKind::IqBaseband : StreamKind::IqWideband;
        inputs_.describe(s, regs_);
        break;
    default:
        break;
    }
    return s;
}

} // namespace virelm::sim
