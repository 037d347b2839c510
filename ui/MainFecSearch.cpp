// The record page's FEC-code search: "Внутренний" (codeprobe on the channel's demodulated
// symbols), "Внешний" (the external analyser on the decoder chain's output) and the size box.
// The collection, the analyser's run and the report belong to the channel's reader thread; the
// search window fmPUInfo shows them and ends the search.
#include "fmMain.h"

#include "MainGlobals.h"
#include "board/Defines.h"
#include "board/RWThread_DMD.h"
#include "board/RWThread_IQ.h"
#include "board/VirelHWClass.h"
#include "fmPUInfo.h"
#include "platform/FileExists.h"
#include "platform/Services.h"
#include "widgets/SlotGuard.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QVBoxLayout>

#include <optional>
#include <string>

namespace {

// Record formats of a channel's output during a search.
constexpr std::uint8_t FormatDemod8 = 3;  // demodulated soft symbols, 8 bit
constexpr std::uint8_t FormatDecoder = 5; // the decoder chain's output
constexpr std::uint8_t ModBPSK = 0;       // MCModKind "ФМ2"
constexpr std::uint8_t Mod8QAM = 5;       // MCModKind "КАМ8": the analyser has no type for it
constexpr std::uint32_t ExternalSize = 262144;

struct TCollection {
    std::uint32_t FSize;
    std::uint8_t RSize;
};

// Collection size and the analyser's size flag by modulation and the box.
TCollection InternalCollection(std::uint8_t ModKind, bool Big) {
    if (ModKind == ModBPSK)
        return Big ? TCollection{32768000, 1} : TCollection{524288, 0};
    return Big ? TCollection{16384000, 1} : TCollection{262144, 0};
}

// The analyser's modulation type of MCModKind 0..4.
std::optional<std::uint8_t> AnalyserType(std::uint8_t ModKind) {
    static constexpr std::uint8_t Types[5] = {2, 0, 1, 3, 4};
    if (ModKind < 5)
        return Types[ModKind];
    return std::nullopt;
}

} // namespace

QGroupBox* TfmMain::BuildFecSearchGroup() {
    gbMFind = new QGroupBox("Поиск ПУ кодов");
    gbMFind->setObjectName("gbMFind");
    bMFind1 = new QPushButton("Внутренний");
    bMFind1->setObjectName("bMFind1");
    bMFind1->setAccessibleName("Внутренний");
    bMFind1->setToolTip("Определение ПУ кода канала по демодулированным символам");
    bMFind2 = new QPushButton("Внешний");
    bMFind2->setObjectName("bMFind2");
    bMFind2->setAccessibleName("Внешний");
    bMFind2->setToolTip("Анализ выхода загруженного декодера внешним анализатором");
    cbMBigSize = new QCheckBox("Увеличенный объем данных");
    cbMBigSize->setObjectName("cbMBigSize");
    cbMBigSize->setAccessibleName("Увеличенный объем данных");
    cbMBigSize->setToolTip("Длинная запись для внутреннего поиска");

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(bMFind1);
    buttons->addWidget(bMFind2);
    auto* layout = new QVBoxLayout(gbMFind);
    layout->addLayout(buttons);
    layout->addWidget(cbMBigSize);

    connect(bMFind1, &QPushButton::clicked, this, [this] { bMFind1Click(); });
    connect(bMFind2, &QPushButton::clicked, this, [this] { bMFind2Click(); });
    return gbMFind;
}

namespace {

// The reader of channel Ch when a search may start on it; otherwise nullptr, after the message
// unless the channel has no reader at all.
TRWThread_DMD* SearchReader(TfmMain& Main, std::uint8_t Ch) {
    TRWThread_DMD* reader = Ch < ChannelCount ? Main.DMDRWThreadObj[Ch].get() : nullptr;
    if (fmPUInfo == nullptr || reader == nullptr)
        return nullptr;
    if (fmPUInfo->SearchChannel()) {
        platform::Messages().error("Поиск ПУ кодов уже выполняется!");
        return nullptr;
    }
    // One analysis at a time: a search closed during its analyser's run is over only when
    // that analyser has ended.
    for (const auto& other : Main.DMDRWThreadObj)
        if (other && other->Analysing) {
            platform::Messages().error("Анализатор предыдущего поиска ещё работает. Повторите поиск позже.");
            return nullptr;
        }
    if (reader->IsTerminated || reader->Finished()) {
        platform::Messages().error("Поток данных " + std::to_string(Ch + 1) +
                                   " канала не запущен! Поиск ПУ кодов невозможен.");
        return nullptr;
    }
    return reader;
}

// The steps both searches share: the channel's output enabled with Format (sent by the caller
// once the reader has all its search fields), the channel's and the IQ recording stopped, the
// reader told the search kind. Returns the channel's record format before the search.
std::uint8_t StartSearch(TfmMain& Main, TRWThread_DMD& Reader, std::uint8_t Ch, std::uint8_t Format,
                         std::uint8_t FindKind) {
    const std::uint8_t oldFormat = BoardObj->RecFormat[Ch];
    BoardObj->DMDChannel[Ch].Enable = 1;
    Reader.OldDemDec = oldFormat;
    BoardObj->RecFormat[Ch] = Format;
    Reader.KillFirstBlock = true;
    if (Main.IQRWThreadObj)
        Main.IQRWThreadObj->Go = false;
    Reader.Go = false;
    Reader.FindKind = FindKind;
    return oldFormat;
}

} // namespace

void TfmMain::bMFind1Click() {
    RunGuarded([&] {
        if (BoardObj == nullptr)
            return;
        const std::uint8_t ch = BoardObj->CurrentChannel;
        if (ch >= ChannelCount)
            return;
        TRWThread_DMD* reader = SearchReader(*this, ch);
        if (reader == nullptr)
            return;
        const std::optional<std::uint8_t> type = AnalyserType(BoardObj->MCModKind[ch]);
        if (!type) {
            platform::Messages().error(BoardObj->MCModKind[ch] == Mod8QAM
                                           ? "Анализатор не определяет ПУ коды для модуляции КАМ8!"
                                           : "Анализатор не знает вида модуляции канала!");
            return;
        }
        const std::uint8_t oldFormat = StartSearch(*this, *reader, ch, FormatDemod8, 1);
        const TCollection size = InternalCollection(BoardObj->MCModKind[ch], cbMBigSize->isChecked());
        reader->FSize = size.FSize;
        reader->RSize = size.RSize;
        reader->ModKind = *type;
        reader->GoAnalysis = true;
        BoardObj->SetDMDChannel(ch);
        fmPUInfo->BeginSearch(ch, oldFormat);
        cbMBigSize->setChecked(false);
    });
}

void TfmMain::bMFind2Click() {
    RunGuarded([&] {
        if (BoardObj == nullptr)
            return;
        const std::uint8_t ch = BoardObj->CurrentChannel;
        if (ch >= ChannelCount || DMDRWThreadObj[ch] == nullptr || !BoardObj->DECLoaded) {
            platform::Messages().error("Декодер не загружен!");
            return;
        }
        TRWThread_DMD* reader = SearchReader(*this, ch);
        if (reader == nullptr)
            return;
        // The external analyser is no part of the program: without it nothing is collected.
        const std::string analyser = ExePath() + TRWThread_DMD::ExternalAnalyserPath;
        if (!platform::ExecutableFileExists(analyser)) {
            platform::Messages().error("Внешний анализатор не установлен: не найден исполняемый файл " +
                                       analyser);
            return;
        }
        const std::uint8_t oldFormat = StartSearch(*this, *reader, ch, FormatDecoder, 2);
        reader->FSize = ExternalSize;
        reader->GoAnalysis = true;
        BoardObj->SetDMDChannel(ch);
        fmPUInfo->BeginSearch(ch, oldFormat);
    });
}
