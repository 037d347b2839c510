// The application font on platforms without desktop font settings.
#pragma once

#include <QApplication>
#include <QFont>

// The offscreen platform (headless runs and window renders) has no desktop font settings and
// picks a 12-point face whose group-box titles the style measures short; use the desktop's usual
// 9-point sans there. Other platforms keep the desktop's font. Main thread, after QApplication.
inline void UseDesktopFont(QApplication& app) {
    if (QApplication::platformName() == QLatin1String("offscreen"))
        app.setFont(QFont("DejaVu Sans", 9));
}
