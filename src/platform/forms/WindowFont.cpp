#include "platform/forms/WindowFont.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QStringList>

namespace fu::forms {
namespace {

constexpr const char* kFontFolder = "/usr/share/fonts/opentype/urw-base35/";
constexpr int kPointSize = 8;

QString loadFamily() {
    QString family;
    for (const char* file : {"NimbusSans-Regular.otf", "NimbusSans-Bold.otf"}) {
        const int id = QFontDatabase::addApplicationFont(QString(kFontFolder) + file);
        if (id < 0) continue;
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        if (family.isEmpty() && !families.isEmpty()) family = families.front();
    }
    return family;
}

}  // namespace

QFont windowFont() {
    static const QString family = loadFamily();
    QFont font(family.isEmpty() ? QStringLiteral("Sans Serif") : family, kPointSize);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

int titleBarWidth(const QString& title) {
    // The window manager's own font, which is not the windows' (openbox: sans, 8 points,
    // bold); its icon, buttons and margins take 115 pixels, and a few more are kept spare.
    static const QFont font(QStringLiteral("Sans"), 8, QFont::Bold);
    constexpr int kIconButtonsAndMargins = 120;
    return QFontMetrics(font).horizontalAdvance(title) + kIconButtonsAndMargins;
}

}  // namespace fu::forms
