// What assistive technology reads from the program's drop-down lists.
#pragma once

// Qt's own interface of a drop-down list names it, on Linux, by its current item, so a screen
// reader announces "ФМ4" in place of "Вид модуляции". Installed once (later calls do nothing),
// this gives every QComboBox an interface whose name is the accessible name, or failing that its
// buddy label's text, and whose value is the current item; "Показать меню" opens the list.
// Main thread, after QApplication.
void InstallAccessibleCombo();
