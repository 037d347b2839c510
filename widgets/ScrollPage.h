// A notebook page that scrolls its content when the window is made smaller than the content.
#pragma once

#include <QScrollArea>

class TScrollPage : public QScrollArea {
  public:
    // Takes `content`, which stretches to fill the page when the page is larger.
    explicit TScrollPage(QWidget* content, QWidget* parent = nullptr);

    // The content's whole size: at the window's designed size nothing scrolls.
    QSize sizeHint() const override;

  protected:
    // A change of the content's layout changes the page's size hint.
    bool eventFilter(QObject* watched, QEvent* event) override;
};
