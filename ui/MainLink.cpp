// The main window's side of the link of the decoder-chain and display windows.
#include "fmMain.h"

#include "fmInfo.h"

#include <QAction>
#include <QGroupBox>

void TfmMain::RepaintNow() {
    repaint();
}

// Reports false while the configuration menu item has not been created, so callers need no null
// check of their own.
bool TfmMain::ConfigItemEnabled() const {
    return mConfig != nullptr && mConfig->isEnabled();
}

void TfmMain::SetConfigItemEnabled(bool Enabled) {
    if (mConfig != nullptr)
        mConfig->setEnabled(Enabled);
}

// Reports false while the record group box has not been created.
bool TfmMain::RecordGroupEnabled() const {
    return gbRec != nullptr && gbRec->isEnabled();
}

void TfmMain::SetRecordGroupEnabled(bool Enabled) {
    if (gbRec != nullptr)
        gbRec->setEnabled(Enabled);
}

// Hands out the reader thread without giving up ownership, which stays with the window's
// IQRWThreadObj; the result is null while no thread exists.
TRWThread_IQ* TfmMain::IQReader() const {
    return IQRWThreadObj.get();
}

// Does nothing when the information window does not exist; it is filled with the file's details
// before it is brought to the front.
void TfmMain::ShowInfo(const std::string& FileName) {
    if (fmInfo == nullptr)
        return;
    fmInfo->ShowInfo(FileName);
    fmInfo->ShowInFront();
}
