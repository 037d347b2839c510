// The main window's demodulator page: the current channel and its demodulator settings.
#include "fmMain.h"

#include "MainGlobals.h"
#include "board/VirelHWClass.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

// Rows of the channel list; each row stands beside its two lamps.
constexpr int RowHeight[16] = {20, 19, 18, 20, 19, 19, 19, 19, 19, 19, 19, 19, 19, 19, 19, 19};
const char* const ChannelItems[16] = {"   1",  "   2", "   3", "   4", "   5", "   6", "   7", "   8",
                                      "   9 ", "  10", "  11", "  12", "  13", "  14", "  15", "  16"};

} // namespace

void TfmMain::BuildDemodPage() {
    auto* channelLabel = new QLabel("№ Канала");
    lbNumChannel = new QListWidget;
    lbNumChannel->setObjectName("lbNumChannel");
    lbNumChannel->setAccessibleName("№ Канала");
    QFont listFont = lbNumChannel->font();
    listFont.setPointSize(8);
    lbNumChannel->setFont(listFont);
    for (int n = 0; n < 16; ++n) {
        auto* item = new QListWidgetItem(ChannelItems[n], lbNumChannel);
        item->setSizeHint(QSize(40, RowHeight[n]));
    }
    lbNumChannel->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    lbNumChannel->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    lbNumChannel->setFixedSize(44, 312);
    auto* listColumn = new QVBoxLayout;
    listColumn->addWidget(channelLabel);
    auto* listRow = new QHBoxLayout;
    listRow->addWidget(lbNumChannel);
    listRow->addWidget(BuildLampPanel());
    listColumn->addLayout(listRow);
    listColumn->addStretch(1);
    auto* demLayout = new QHBoxLayout(gbDem);
    demLayout->addLayout(listColumn);
    demLayout->addStretch(1);
}

void TfmMain::ShowDemodChannel() {
    const QSignalBlocker blocker(lbNumChannel);
    lbNumChannel->setCurrentRow(BoardObj->CurrentChannel);
}

void TfmMain::ShowDemodBoxes() {}
