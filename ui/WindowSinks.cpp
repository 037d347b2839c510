/*
 * Implements the reader threads' sink interface over the global windows. Readers use the
 * visibility mask, and the hand-over methods pass IQ blocks, the recording-size text and
 * FEC-search output to a window only while it is still there. Each window call is wrapped in
 * RunGuarded. Record errors are deferred to the message loop.
 */
#include "WindowSinks.h"

#include "fmHistogramm.h"
#include "fmMain.h"
#include "fmPUInfo.h"
#include "fmPanorama.h"
#include "fmSpectr.h"
#include "fmVectDiag.h"
#include "widgets/SlotGuard.h"

#include <QCoreApplication>
#include <QTableWidget>
#include <QTimer>

namespace {

// A window counts only when its global exists and it is visible; null covers a window that was
// never created.
bool Shown(const TForm* form) {
    return form != nullptr && form->Visible();
}

} // namespace

// One bit per visible display; for example, with only the panorama and the spectrum shown this
// gives dbPanorama | dbSpectr.
uint32_t TWindowSinks::VisibleDisplays() const {
    uint32_t mask = 0;
    if (Shown(fmVectDiag))
        mask |= dbVectDiag;
    if (Shown(fmPanorama))
        mask |= dbPanorama;
    if (Shown(fmSpectr))
        mask |= dbSpectr;
    if (Shown(fmHistogramm))
        mask |= dbHistogramm;
    return mask;
}

void TWindowSinks::DrawBlockVectDiag(const void* data, uint32_t bytes) {
    if (Shown(fmVectDiag))
        RunGuarded([&] { fmVectDiag->DrawVector(data, bytes); });
}

void TWindowSinks::PanoramaBlock(const void* data, uint32_t bytes) {
    if (Shown(fmPanorama))
        RunGuarded([&] { fmPanorama->FFT(data, bytes); });
}

void TWindowSinks::PanoramaBlockFine(const void* data, uint32_t bytes, float fdisKHz) {
    if (Shown(fmPanorama))
        RunGuarded([&] { fmPanorama->FFT_T(data, bytes, fdisKHz); });
}

void TWindowSinks::SpectrBlock(const void* data, uint32_t bytes, float fdisKHz) {
    if (Shown(fmSpectr))
        RunGuarded([&] { fmSpectr->FFT(data, bytes, fdisKHz); });
}

void TWindowSinks::HistogramBlock(const void* data, uint32_t bytes) {
    if (Shown(fmHistogramm))
        RunGuarded([&] { fmHistogramm->DrawHistogram(data, bytes); });
}

void TWindowSinks::ShowRecSizeIQ(uint8_t row, const std::string& text) {
    // With no table, or a row at or past the row count, the text is dropped, so item(row, 0) is
    // asked only for an existing row.
    if (fmMain == nullptr || fmMain->sgRecSize == nullptr || row >= fmMain->sgRecSize->rowCount())
        return;
    RunGuarded([&] { fmMain->sgRecSize->item(row, 0)->setText(QString::fromStdString(text)); });
}

// Only the search that the window shows gets its lines: a search closed with "Закрыть" whose
// analyser still ends later shows nothing.
void TWindowSinks::ShowSearchInfo(const std::string& text) {
    if (fmPUInfo != nullptr && fmPUInfo->SearchChannel())
        RunGuarded([&] { fmPUInfo->ShowInfo(text); });
}

void TWindowSinks::ShowSearchReport(const std::string& reportPath) {
    if (fmPUInfo != nullptr && fmPUInfo->SearchChannel())
        RunGuarded([&] { fmPUInfo->ShowInfoF(reportPath); });
}

void TWindowSinks::ShowRecordError(const std::string& text) {
    // The lambda keeps its own copy of the text, because the caller's string may be gone when the
    // loop runs it.
    QTimer::singleShot(0, QCoreApplication::instance(),
                       [text] { RunGuarded([&] { platform::Messages().error(text); }); });
}
