// The spectrum window's operator actions: carrier and clock buttons, entries, combo boxes.
#include "fmSpectr.h"

#include "ScopePlot.h"
#include "SpectrumPeaks.h"
#include "SpectrumValues.h"
#include "board/Defines.h"
#include "board/VirelHWClass.h"
#include "platform/NumberText.h"
#include "platform/Services.h"
#include "widgets/DecSeparator.h"
#include "widgets/MainLink.h"
#include "widgets/Timer.h"

#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QLineEdit>
#include <QMenu>
#include <QSignalBlocker>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace {

constexpr int HarmSeparator = 4; // cbHarm's item "---------"

// Least rise of the clock's lines above the spectrum's median, dB: the lines of a signal raised to
// its power stand 20 dB and more above it; the strongest noise bins of an average of 20 spectra
// some 5 dB, of a single spectrum some 11 dB (both of a symmetric pair seldom as much).
constexpr float ClockLineRiseDb = 12;

const char* const NotInteger = "Параметр - целое число в диапазоне 1..";
const char* const NotReal = "Параметр - вещественное число";

// A single-precision value as its shortest decimal text, with the window's separator.
QString FloatText(float Value) {
    return QString::fromStdString(platform::FormatSingle(Value, DecSeparator));
}

// The current channel, or nullopt without the board object.
std::optional<std::uint8_t> Channel() {
    if (BoardObj == nullptr || BoardObj->CurrentChannel >= ChannelCount)
        return std::nullopt;
    return BoardObj->CurrentChannel;
}

} // namespace

void TfmSpectr::SetCarrier(double Value) {
    const auto ch = Channel();
    if (!ch)
        return;
    CarrFreq = Value;
    BoardObj->MCCarrFreq[*ch] = Value;
    BoardObj->SetCarrierFreq_M(*ch);
    if (MainLink != nullptr)
        MainLink->UpdateMChannel();
    CarrSetted = true;
}

void TfmSpectr::SetClock(double Value) {
    const auto ch = Channel();
    if (!ch)
        return;
    ClockFreq = Value;
    BoardObj->MCClockFreq[*ch] = Value;
    BoardObj->SetClockFreq_M(*ch);
    if (MainLink != nullptr)
        MainLink->UpdateMChannel();
    ClockSetted = true;
}

void TfmSpectr::bbMaxVNClick() {
    const auto ch = Channel();
    if (!ch)
        return;
    const double p = std::max(1u, Harm);
    const double carrier = BoardObj->MCCarrFreq[*ch];
    if (SpectrExCtrl.CursorStyle == 1) {
        const double f = SpectrExCtrl.Cursor0PositionX;
        const TRoundedKHz value = RoundKHz(ClampCarrier(BoardObj->DemMode, carrier + f / p), DecSeparator);
        // No pacing tick runs in the box's loop.
        StopPacing();
        if (!Confirm("Частота " + value.Text + " кГц." + "  Установить несущую?"))
            return;
        SetCarrier(value.Value);
        return;
    }
    if (FDrawn == nullptr)
        return; // nothing drawn yet
    const float f = FindPeakFreq(FDrawn, FFT_Size, Step_X, -FClock / 2, FClock / 2);
    SetCarrier(RoundKHz(ClampCarrier(BoardObj->DemMode, carrier + f / p), DecSeparator).Value);
}

void TfmSpectr::bbMaxTIClick() {
    if (!Channel())
        return;
    if (SpectrExCtrl.CursorStyle == 2) {
        if (DrawCount == 0 || !(Step_X > 0))
            return;
        SpectrExCtrl.CursorPosCorrect();
        // A cursor's X (kHz) to the stored point nearest to it; the points start at -N Step_X / 2.
        const auto index = [this](double x) {
            const double i = std::nearbyint(x / Step_X + DrawCount / 2.0);
            return static_cast<std::int64_t>(std::clamp(i, 0.0, static_cast<double>(DrawCount - 1)));
        };
        const double left =
            FindLocalMax(MassMeadia.data(), DrawCount, index(iXYPlotSpectr->Cursor(0).PositionX()), Step_X);
        const double right =
            FindLocalMax(MassMeadia.data(), DrawCount, index(iXYPlotSpectr->Cursor(1).PositionX()), Step_X);
        const TRoundedKHz value = RoundKHz(ClampSpectrClock((right - left) / 2), DecSeparator);
        StopPacing();
        if (!Confirm("Разница " + value.Text + " кГц." + "  Установить тактовую?"))
            return;
        SetClock(value.Value);
        return;
    }
    if (FDrawn == nullptr)
        return;
    const float min = static_cast<float>(iXYPlotSpectr->XAxis().CurrentMin());
    const float max = static_cast<float>(iXYPlotSpectr->XAxis().CurrentMax());
    const float s = 0.4f * (max - min);
    // The bands lie symmetric about the carrier line, wherever the carrier offset puts it (the
    // spectrum runs without tracking).
    const std::optional<TClockLines> lines =
        FindClockLines(FDrawn, FFT_Size, Step_X, (max - min) / 2, s, ClockLineRiseDb);
    if (!lines)
        return; // no pair of lines: the clock stays as it is
    SetClock(
        RoundKHz(ClampSpectrClock(std::fabs(static_cast<double>(lines->F2) - lines->F1) / 2), DecSeparator)
            .Value);
}

void TfmSpectr::cbHarmChange(int Index) {
    if (Index < 0)
        return;
    if (Index == HarmSeparator) {
        // The separator item: the first power again.
        const QSignalBlocker block(cbHarm);
        cbHarm->setCurrentIndex(0);
        Harm = 1;
    } else {
        Harm = std::clamp(cbHarm->itemText(Index).toUInt(), 1u, TFftSpectrum::MaxHarm);
    }
    NewFFT = true;
}

void TfmSpectr::cbSizeFFTChange(int Index) {
    if (Index < 0)
        return;
    FFT_SizeNew = TFftSpectrum::MinSize << std::min(Index, 5);
    NewFFT = true;
}

void TfmSpectr::edUsredEnter() {
    const std::optional<std::int32_t> typed = platform::ParseInt(edUsred->text().trimmed().toStdString());
    if (!typed) {
        // The averaging stays as it was; the field is emptied for a new entry.
        QApplication::beep();
        platform::Messages().error(std::string(NotInteger) + "256");
        edUsred->clear();
        edUsred->setFocus();
        return;
    }
    const auto value =
        static_cast<std::uint16_t>(std::clamp<std::int32_t>(*typed, 1, TFftSpectrum::MaxUsred));
    edUsred->setText(QString::number(value));
    UsredNew = value;
    NewFFT = true;
}

void TfmSpectr::edRefEnter() {
    const std::optional<double> typed =
        platform::ParseFloat(edRef->text().trimmed().toStdString(), DecSeparator);
    if (!typed || !std::isfinite(static_cast<float>(*typed))) {
        // The reference stays as it was.
        QApplication::beep();
        platform::Messages().error(NotReal);
        edRef->setText(FloatText(Reference));
        edRef->selectAll();
        edRef->setFocus();
        return;
    }
    Reference = static_cast<float>(*typed);
}

void TfmSpectr::CbNumChannelChange(int Index) {
    if (BoardObj == nullptr || Index < 0 || Index >= ChannelCount)
        return;
    const auto ch = static_cast<std::uint8_t>(Index);
    BoardObj->CurrentChannel = ch;
    BoardObj->SetIQChannel(ch);
    RestartAverage();
    if (MainLink != nullptr) {
        MainLink->UpdateNotebooks();
        MainLink->UpdateMChannel();
    }
    FClock = static_cast<float>(2.0 * BoardObj->MCClockFreq[ch]);
}

void TfmSpectr::SelectChannel(int Row) {
    if (Row < 0 || Row >= ChannelCount)
        return;
    const QSignalBlocker block(CbNumChannel);
    CbNumChannel->setCurrentIndex(Row);
    RestartAverage();
}

void TfmSpectr::sbCursorsClick() {
    SpectrExCtrl.CursorCtrl(0);
    SpectrExCtrl.SetScopeMode();
    if (sbCursors->isChecked())
        pmMarker->popup(QCursor::pos());
}
