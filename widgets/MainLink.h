// The main window as the windows below it reach it: exactly the calls the decoder-chain and
// display windows make into it. The main window (TfmMain) implements it; the program entry sets
// MainLink when it creates the main window and clears it when it frees it.
#pragma once

#include <string>

class TRWThread_IQ;

class TMainLink {
  public:
    // Repaints the main window at once (before a display window's opening pause). Main thread.
    virtual void RepaintNow() = 0;
    // The "Настройки" menu item (mConfig): whether it exists and is enabled; enabling or disabling
    // it (nothing when it does not exist). Main thread.
    virtual bool ConfigItemEnabled() const = 0;
    virtual void SetConfigItemEnabled(bool Enabled) = 0;
    // The recording page's group (gbRec), as the menu item above. Main thread.
    virtual bool RecordGroupEnabled() const = 0;
    virtual void SetRecordGroupEnabled(bool Enabled) = 0;
    // Every reader counts its blocks from 0 again (after a new block table). Main thread.
    virtual void ResetReaderCounters() = 0;
    // The reader of stream 16 while the readers run (StartThreads to StopThreads), else null.
    // Main thread.
    virtual TRWThread_IQ* IQReader() const = 0;
    // Refresh of the main window's pages from the board object (UpdateNotebooks: every page;
    // UpdateMChannel: the current channel's boxes) and from the decoder-chain records
    // (UpdateDecoder: the decoder page), after a change made outside the pages. Main thread.
    virtual void UpdateNotebooks() = 0;
    virtual void UpdateMChannel() = 0;
    virtual void UpdateDecoder() = 0;
    // Shows the text file FileName in the information window (fmInfo), and the window in front with
    // the keyboard focus. Main thread.
    virtual void ShowInfo(const std::string& FileName) = 0;

  protected:
    ~TMainLink() = default;
};

// The main window; null before it is created and after it is freed. Main thread only.
inline TMainLink* MainLink = nullptr;
