#include "AppWindows.h"

#include "fmDEC.h"
#include "fmDECMDescrmbl.h"
#include "fmDMX.h"
#include "fmHelp.h"
#include "fmHistogramm.h"
#include "fmInfo.h"
#include "fmMRSDescrmbl.h"
#include "fmMain.h"
#include "fmOptions.h"
#include "fmPUInfo.h"
#include "fmPanorama.h"
#include "fmRS.h"
#include "fmSpectr.h"
#include "fmVectDiag.h"
#include "fmVerInf.h"
#include "widgets/MainLink.h"

namespace {

// Every window after the main one is owned by it, so that only the main window has a task-bar
// button; each stays a window of its own, shown and hidden by itself.
template <class T> void Create(T*& instance) {
    instance = new T;
    if (fmMain != nullptr && static_cast<QWidget*>(instance) != fmMain)
        instance->setParent(fmMain, instance->windowFlags() | Qt::Window);
}

template <class T> void Destroy(T*& instance) {
    delete instance;
    instance = nullptr;
}

} // namespace

void CreateWindows() {
    Create(fmMain);
    MainLink = fmMain;
    Create(fmOptions);
    Create(fmDMX);
    Create(fmInfo);
    Create(fmVectDiag);
    Create(fmPanorama);
    Create(fmSpectr);
    Create(fmHistogramm);
    Create(fmDEC);
    Create(fmDECMDescrmbl);
    Create(fmRS);
    Create(fmMRSDescrmbl);
    Create(fmVerInf);
    Create(fmPUInfo);
    Create(fmHelp);
}

void DestroyWindows() {
    // The readers, the store and the board object use the other windows: take them down first.
    if (fmMain != nullptr)
        fmMain->Shutdown();
    Destroy(fmHelp);
    Destroy(fmPUInfo);
    Destroy(fmVerInf);
    Destroy(fmMRSDescrmbl);
    Destroy(fmRS);
    Destroy(fmDECMDescrmbl);
    Destroy(fmDEC);
    Destroy(fmHistogramm);
    Destroy(fmSpectr);
    Destroy(fmPanorama);
    Destroy(fmVectDiag);
    Destroy(fmInfo);
    Destroy(fmDMX);
    Destroy(fmOptions);
    MainLink = nullptr; // no longer reached while the main window goes
    Destroy(fmMain);
}
