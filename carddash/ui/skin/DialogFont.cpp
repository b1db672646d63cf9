// The shared dialog font.
#include "carddash/ui/DialogFont.h"

#include <QFontDatabase>
#include <QWidget>

namespace carddash::ui {

const QFont &DialogFont()
{
    static const QFont font = [] {
        QFont sans = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
        // "MS Sans Serif" at 8 points is a hinted bitmap face on its home
        // system; the scalable faces here read alike at 9 points, and
        // Chinese needs that size to stay legible.
        QFont dialog(sans.family());
        dialog.setFamilies({sans.family(), QStringLiteral("WenQuanYi Micro Hei")});
        dialog.setPointSize(9);
        dialog.setStyleHint(QFont::SansSerif);
        return dialog;
    }();
    return font;
}

void ApplyDialogFont(QWidget *dialog)
{
    if (!dialog) return;
    for (QWidget *child : dialog->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        child->setFont(DialogFont());
    dialog->update();
}

} // namespace carddash::ui
