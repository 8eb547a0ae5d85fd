#include "FormStyle.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QWidget>

namespace
{
// The list is a combo box's only child widget.
bool hasList(const QComboBox* combo)
{
    for (const QObject* child : combo->children())
        if (child->isWidgetType())
            return true;
    return false;
}

// Keeps font and style changes from a hidden combo box until its list exists:
// the combo box passes them on to the list and builds it to do so. Nothing
// else of them is seen while it is hidden: it is drawn anew when shown, works
// out its size hint anew when first shown, and the forms have no layouts. The
// list, a child window that follows its parent's font, takes both when it is
// built. A shown combo box gets them, to redraw itself.
class ComboListDeferral : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::FontChange && event->type() != QEvent::StyleChange)
            return false;
        const auto* combo = qobject_cast<const QComboBox*>(watched);
        return combo && !combo->isVisible() && !hasList(combo);
    }
};

// One filter serves every form, for as long as the application lives.
ComboListDeferral* deferral()
{
    static QPointer<ComboListDeferral> s_deferral;
    if (!s_deferral)
        s_deferral = new ComboListDeferral(QCoreApplication::instance());
    return s_deferral;
}
}

void buildForm(QWidget* form, const std::function<void()>& build)
{
    // While it builds, the filter also sees the combo boxes being made, which
    // a tab widget taking its pages restyles.
    ComboListDeferral* filter = deferral();
    QCoreApplication::instance()->installEventFilter(filter);
    build();
    QCoreApplication::instance()->removeEventFilter(filter);
    for (QComboBox* combo : form->findChildren<QComboBox*>())
        if (!hasList(combo))
            combo->installEventFilter(filter);
}
