// FEC-search window: progress lines of a search and the analyser's report. It keeps the channel
// of the search it shows, so that "Закрыть" ends that search whatever channel is current then.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "widgets/Form.h"

class QPlainTextEdit;
class QPushButton;

class TfmPUInfo : public TForm {
  public:
    TfmPUInfo();

    // Main thread. Appends Str and an empty line to the memo.
    void ShowInfo(const std::string& Str);
    // Main thread. Clears the memo, loads the lines of the text file FileName6 (CP1251, or UTF-8
    // when it is well-formed UTF-8), then appends an empty line; does not show the window.
    // A file that cannot be read leaves the memo empty.
    void ShowInfoF(const std::string& FileName6);

    // Main thread. A search on channel Channel (0..15) starts: the window remembers the channel
    // and its record format before the search (OldFormat), shows itself (FormShow: memo cleared,
    // the main window's record group disabled) and adds "Накопление...".
    void BeginSearch(std::uint8_t Channel, std::uint8_t OldFormat);
    // The channel of the search shown, from BeginSearch to "Закрыть". Main thread.
    std::optional<std::uint8_t> SearchChannel() const { return FChannel; }

    // "Закрыть": closes the window, ends the search on its channel (collection dropped, record
    // format restored, the channel's output off) and enables the record group. Main thread.
    void bApplyClick();

    QPlainTextEdit* Memo = nullptr;
    QPushButton* bApply = nullptr;

  protected:
    void FormShow() override;
    // Only "Закрыть" closes the window.
    bool FormCloseQuery() override { return FClosing; }

  private:
    std::optional<std::uint8_t> FChannel;
    std::uint8_t FOldFormat = 0;
    bool FClosing = false;
};

extern TfmPUInfo* fmPUInfo;
