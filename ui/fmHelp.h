// Help window: the operator's guide, HTML pages of the program folder's "Help/" shown in a browser
// with back, forward and contents buttons. Links between the pages and to anchors in them are
// followed inside the window; links that lead out of the local files open nothing. Esc closes it.
#pragma once

#include <string>

#include "widgets/Form.h"

class QTextBrowser;
class QToolButton;
class QUrl;

class TfmHelp : public TForm {
  public:
    TfmHelp();

    // The contents page: ExePath + "Help/index.html".
    static std::string ContentsFile();

    // Main thread. Loads the contents page and shows the window non-modal (raised and activated
    // when it is already shown). A missing contents page is reported with an error box naming
    // its path, and the window stays as it was. Returns whether the page is shown.
    bool ShowContents();

    // Main thread. Follows a link of the page shown: a page of the local files (an anchor in it
    // scrolled into view), or the anchor in the page shown. A page that does not exist is reported
    // with an error box; other targets (web, mail, non-HTML files) are ignored.
    void FollowLink(const QUrl& link);

    QTextBrowser* Browser = nullptr;
    QToolButton* bBack = nullptr;
    QToolButton* bForward = nullptr;
    QToolButton* bContents = nullptr;

  protected:
    // First show: placed over the centre of the owning (main) window.
    void FormShow() override;

  private:
    bool FPlaced = false;
};

extern TfmHelp* fmHelp;
