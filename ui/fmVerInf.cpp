/*
 * Builds the about window from a 96 dpi design that is scaled up with the screen's logical
 * resolution. It holds a bold version line over a read-only memo with the release history and a
 * close button. The size is fixed to the scaled design, or to the layout's minimum when that is
 * larger. Each FormShow writes the version line again, scrolls the history back to the top and
 * centres the window on a visible owner. bApplyClick only closes the window.
 */
#include "fmVerInf.h"

#include "widgets/SlotGuard.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

TfmVerInf* fmVerInf = nullptr;

namespace {

// The release history, newest first; blanks at the ends of lines are part of the text.
const char* const History[] = {
    "v3.02:",
    "- обновлена конфигурация ПЛИС",
    "- исправлена загрузка конфигурационных файлов программы",
    "- сохранение параметров РРУ",
    "- расширена информация об устройстве",
    "",
    "v3.01:",
    "- поддержка Windows 7",
    "- обновлены файлы ПЛИС для поддержки L-конвертора версии 3",
    "- незначительные изменения",
    "",
    "v3.00:",
    "- обновлена библиотека разделяемой паяти pondlink",
    "- незначительные изменения",
    "",
    "2.2 - Исправлена ошибка Access Violation при запуске.",
    "",
    "2.1 - Перевод ПО на новые драйвера.",
    "",
    "2.0 - Исправлены ошибки при записи в общую память.",
    "",
    "1.9 - Добавлен новый формат записи данных, позволяющий ",
    "     производить запись 8-ми разрядных выборок IQ сигнала",
    "     для всех 16-ти каналов. ",
    "",
    "1.8 - Добавлена возможность работы с нестандартным ",
    "     размером буфера(только для плат с новым интефейсом).",
    "     Добавлена возможность передачи данных через",
    "     общую память.",
    "",
    "1.7 - Добавлена возможность работы с нестандартным ",
    "     размером буфера.",
    "",
    "1.6 - Расширен диапазон по тактовой частоте. Добавлен ",
    "      индикатор переполнения АЦП. Отображение спектра, ",
    "      панорамы, векторной диаграммы гораздо меньше ",
    "      грузит ЦП. Правки в Спектре. Незначительные",
    "      изменения в интерфейсе. Добавлены режимы работы",
    "     для второй АРУ.     ",
    "",
    "1.5 - Исправления.",
    "",
    "1.4 - Доступ к файлам при записи сигнала. Поддержка нового",
    "        конвертора.",
    "",
    "1.3 - Добавлено сокращение дополнительной оси в декодер TPCH.",
    "",
    "1.2 - Исправлена ошибка с порогом 1600 МГц.",
    "",
    "1.1 - Добавленна панорама точно.",
    "",
    "1.0 - Первая версия.",
};

// Design sizes at 96 dpi: client area, version panel, history box.
constexpr QSize ClientSize(383, 313);
// Panel and memo minimums leave 4 px margins on each side of the 383 px client width: 4 + 375 + 4.
constexpr QSize PanelSize(375, 61);
constexpr QSize MemoSize(375, 203);
// Used twice: to work out the scale from the logical dpi and to turn the panel's 13 px font into
// points.
constexpr double DesignDpi = 96.0;

} // namespace

TfmVerInf::TfmVerInf() : TForm("fmVerInf", "О программе") {
    // Small caption, no minimise or maximise box; the size is fixed below.
    setWindowFlags(Qt::Tool | Qt::MSWindowsFixedSizeDialogHint);
    // The design grows with a larger font resolution, as the fonts do.
    const double scale = std::max(1.0, logicalDpiY() / DesignDpi);
    // Example: at 144 dpi the scale is 1.5, and the client size 383×313 becomes 575×470, because
    // QSize rounds each product. At 72 dpi the scale stays 1.0, so the design never shrinks.
    const auto scaled = [scale](QSize size) { return size * scale; };

    Panel1 = new QLabel;
    Panel1->setObjectName("Panel1");
    Panel1->setAlignment(Qt::AlignCenter);
    // Flat: a thin grey line around a light background.
    Panel1->setStyleSheet("QLabel#Panel1 { background: #fafafa; color: black; border: 1px solid #b0b0b0; }");
    QFont bold = Panel1->font();
    bold.setBold(true);
    // 13 × 72 / 96 = 9.75 pt. Being in points, the font grows with the dpi just as the scaled
    // sizes do.
    bold.setPointSizeF(13 * 72.0 / DesignDpi); // 13 pixels at 96 dpi
    Panel1->setFont(bold);
    Panel1->setMinimumSize(scaled(PanelSize));

    Memo1 = new QPlainTextEdit;
    Memo1->setObjectName("Memo1");
    Memo1->setReadOnly(true);
    Memo1->setAccessibleName("История версий");
    // With the bar always shown, the width left for wrapping stays the same whether or not the
    // history fits.
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    QStringList lines;
    for (const char* line : History)
        lines << QString::fromUtf8(line);
    // Each empty History entry becomes a blank line, which separates the releases.
    Memo1->setPlainText(lines.join('\n'));
    Memo1->setMinimumSize(scaled(MemoSize));

    bApply = new QPushButton("Закрыть");
    bApply->setObjectName("bApply");
    bApply->setAccessibleName("Закрыть");
    bApply->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    bApply->setMinimumWidth(90);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    layout->addWidget(Panel1);
    layout->addWidget(Memo1);
    // The stretch takes any height the fixed size adds beyond the layout's minimum, so the button
    // stays at the bottom.
    layout->addStretch();
    layout->addWidget(bApply, 0, Qt::AlignHCenter);

    // The design size, or more where a larger font needs it; never resized by the operator.
    setFixedSize(scaled(ClientSize).expandedTo(layout->totalMinimumSize()));

    connect(bApply, &QPushButton::clicked, this, [this] { RunGuarded([this] { bApplyClick(); }); });
    CloseOnEscape();
}

void TfmVerInf::FormShow() {
    Panel1->setText("Версия программы : v3.02");
    // History is newest first, so scrolling to the top shows the current release on every show.
    Memo1->verticalScrollBar()->setValue(0);
    // When the owner is hidden there is nothing to centre on, and the window keeps the position it
    // gets otherwise.
    if (parentWidget() != nullptr && parentWidget()->isVisible())
        CentreOnOwner();
}

void TfmVerInf::bApplyClick() {
    close();
}
