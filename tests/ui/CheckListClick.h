// Check lists as the operator uses them: a click on an item's check box, and the ticked rows.
#pragma once

#include <QListWidget>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTest>

#include <vector>

// Clicks the check box of row `row`, as the operator ticks or unticks it.
inline void ClickCheck(QListWidget* list, int row) {
    QListWidgetItem* item = list->item(row);
    list->scrollToItem(item);
    const QRect rect = list->visualItemRect(item);
    QStyleOptionViewItem option;
    option.initFrom(list->viewport());
    option.rect = rect;
    option.features |= QStyleOptionViewItem::HasCheckIndicator;
    const QRect box = list->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, list);
    const QPoint at = box.isValid() ? box.center() : QPoint(rect.left() + 8, rect.center().y());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

// Rows whose check box is ticked, in order.
inline std::vector<int> Ticked(QListWidget* list) {
    std::vector<int> rows;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->checkState() == Qt::Checked)
            rows.push_back(i);
    return rows;
}
