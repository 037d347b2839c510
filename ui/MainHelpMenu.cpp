// The main window's help menu: the operator's guide and the about window.
#include "fmMain.h"

#include "fmHelp.h"
#include "fmVerInf.h"

void TfmMain::mHelpClick() {
    if (fmHelp != nullptr)
        fmHelp->ShowContents();
}

void TfmMain::mAboutClick() {
    if (fmVerInf == nullptr)
        return;
    fmVerInf->show();
    fmVerInf->raise();
    fmVerInf->activateWindow();
}
