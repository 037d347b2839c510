// The main window's start-up (first show) and shutdown (close).
#include "fmMain.h"

#include "DeviceDiscovery.h"
#include "MainGlobals.h"
#include "StoreWindows.h"
#include "WindowSinks.h"
#include "board/RWThread_DMD.h"
#include "board/RWThread_IQ.h"
#include "board/StorClass.h"
#include "board/VirelHWClass.h"
#include "displays/DisplayWindow.h"
#include "fmOptions.h"
#include "fmPUInfo.h"
#include "platform/Services.h"
#include "widgets/SlotGuard.h"
#include "widgets/Timer.h"

#include <QPushButton>
#include <QTabWidget>

namespace {

constexpr std::uint8_t NoBoard = 255;
const char* const Version = "v3.02";

} // namespace

void TfmMain::FormShow() {
    // The message loop shows the main window once; a second show starts nothing.
    if (FShown)
        return;
    FShown = true;
    if (DevNum == NoBoard)
        StartNoBoard();
    else
        StartBoard();
}

void TfmMain::StartNoBoard() {
    BoardObj = new TVirelHWClass(NoBoard);
    StorObject = std::make_unique<TStoregeClass>(BoardObj, WindowStoreBinding());
    BoardObj->DeviceNum = DevNum;
    BoardObj->InitializeHW_M();
    UpdateNotebooks();
    UpdateMChannel();
    UpdateDecoder();
    StartThreads();
    MainPageControl->setCurrentIndex(0);
}

void TfmMain::StartBoard() {
    bool opened = false;
    // Guarded stretch: an exception up to the slot query is not reported.
    try {
        const std::int32_t count = DeviceSupportedCount();
        if (count == 0) {
            platform::Messages().error("Устройств ВИРЕЛ не найдено.");
            platform::Exit().exitNow(1);
            return;
        }
        const std::optional<std::uint8_t> index = OpenWantedDevice(DevNum, count);
        if (!index) {
            platform::Exit().exitNow(1);
            return;
        }
        opened = true;
        DevNum = *index;
        BoardObj = new TVirelHWClass(DevNum);
        StorObject = std::make_unique<TStoregeClass>(BoardObj, WindowStoreBinding());
        BoardObj->SlotNum = GetDeviceSlotID(&DevNum);
    } catch (...) {
    }
    if (BoardObj == nullptr || StorObject == nullptr) {
        AbortStart(opened);
        return;
    }

    // A fatal bring-up failure has already stopped DMA, released the device and asked for the
    // process end with code 1: no reader may start.
    if (!BoardObj->InitializeHW_M())
        return;
    UpdateNotebooks();
    UpdateMChannel();
    UpdateDecoder();
    StartThreads();
    SyncTimer5->SetEnabled(true);
    SyncTimer6->SetEnabled(true);
    SyncTimer7->SetEnabled(true);
    MainPageControl->setCurrentIndex(0);
    if (BitClassObj == nullptr)
        BitClassObj = new TBitClass;
    SyncTimer8->SetEnabled(false);
    bMRecStop->setEnabled(false);
    if (BoardObj->LoadDecOnStart)
        bMLoadDecClick();
    RecStarted = false;
    SetCaption(
        QString("ВИРЕЛ-М(М)  Dev.№ %1 / Slot № %2  %3").arg(DevNum).arg(BoardObj->SlotNum).arg(Version));
}

void TfmMain::AbortStart(bool opened) {
    // The later steps need both the board object and the store: end as a failed discovery
    // does, after the device has been given back.
    if (BoardObj != nullptr) {
        delete BoardObj; // stops DMA, releases the device
        BoardObj = nullptr;
    } else if (opened) {
        ReleaseDeviceInstance(&DevNum);
    }
    platform::Exit().exitNow(1);
}

void TfmMain::ResetReaderCounters() {
    if (IQRWThreadObj)
        IQRWThreadObj->IRQCounter = 0;
    for (auto& reader : DMDRWThreadObj)
        if (reader)
            reader->IRQCounter = 0;
}

void TfmMain::StartThreads() {
    const TReaderContext context{BoardObj, Sinks.get(), &platform::Invoker(), &platform::Messages(),
                                 &platform::Launcher()};
    IQRWThreadObj = std::make_unique<TRWThread_IQ>(IQStream, context);
    IQRWThreadObj->Start();
    for (std::uint8_t ch = 0; ch < ChannelCount; ++ch) {
        DMDRWThreadObj[ch] = std::make_unique<TRWThread_DMD>(ch, context);
        DMDRWThreadObj[ch]->Start();
    }
}

void TfmMain::StopThreads() {
    std::array<TReaderThread*, 17> readers{};
    readers[0] = IQRWThreadObj.get();
    for (int ch = 0; ch < ChannelCount; ++ch)
        readers[ch + 1] = DMDRWThreadObj[ch].get();
    TReaderThread::TerminateAndWait(readers, platform::Invoker());
    IQRWThreadObj.reset();
    for (auto& reader : DMDRWThreadObj)
        reader.reset();
}

bool TfmMain::FormCloseQuery() {
    Shutdown();
    return true;
}

void TfmMain::FormClose() {
    platform::Exit().requestQuit(0);
}

void TfmMain::Shutdown() {
    if (FClosed)
        return;
    FClosed = true;
    // An open display restores the channels' tracking and the IQ block size before the
    // settings are saved and the readers stop.
    RunGuarded([] { TDisplayWindow::CloseAllDisplays(); });
    // A FEC search under way ends as by its "Закрыть": the channel gets its own record format
    // back before the settings are saved.
    RunGuarded([] {
        if (fmPUInfo != nullptr && fmPUInfo->SearchChannel())
            fmPUInfo->bApplyClick();
    });
    // The timers read the bit-field object, the readers and the board object, and a box shown
    // by a step below runs a nested message loop: none may fire from here on.
    for (QTimer* timer : findChildren<QTimer*>())
        timer->stop();
    if (fmOptions != nullptr)
        fmOptions->StopTimers();
    // Each step runs even when an earlier one failed: the readers must end before the store
    // and the board object go, and the device must always be released.
    RunGuarded([] {
        delete BitClassObj;
        BitClassObj = nullptr;
    });
    RunGuarded([this] { StopThreads(); });
    RunGuarded([this] { StorObject.reset(); }); // writes "Config.ini"
    SyncTimer1->SetEnabled(false);
    RunGuarded([] {
        delete BoardObj; // stops DMA, releases the device
        BoardObj = nullptr;
    });
    // No polling may reach the freed board object before the message loop ends.
    for (QTimer* timer : findChildren<QTimer*>())
        timer->stop();
}
