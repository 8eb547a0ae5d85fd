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

// Keeps a hidden widget from being polished by the request that Qt posted for
// it; showing the widget polishes it. A widget resized before that (drawing a
// window sends its hidden widgets their pending resizes) is polished first, as
// it would have been by then: a spin box lays out its text field by its style.
class PolishOnShow : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* widget = static_cast<QWidget*>(watched);
        switch (event->type())
        {
        case QEvent::PolishRequest:
            return !widget->isVisible();
        case QEvent::Resize:
            widget->ensurePolished();
            return false;
        case QEvent::Polish:
            widget->removeEventFilter(this);
            return false;
        default:
            return false;
        }
    }
};

// One filter of each kind serves every form, for as long as the application lives.
template <typename Filter>
Filter* sharedFilter()
{
    static QPointer<Filter> s_filter;
    if (!s_filter)
        s_filter = new Filter(QCoreApplication::instance());
    return s_filter;
}
}

void buildForm(QWidget* form, const std::function<void()>& build)
{
    // While it builds, the filter also sees the combo boxes being made, which
    // a tab widget taking its pages restyles.
    ComboListDeferral* filter = sharedFilter<ComboListDeferral>();
    QCoreApplication::instance()->installEventFilter(filter);
    build();
    QCoreApplication::instance()->removeEventFilter(filter);
    for (QComboBox* combo : form->findChildren<QComboBox*>())
        if (!hasList(combo))
            combo->installEventFilter(filter);
}

void polishWhenShown(QWidget* form)
{
    PolishOnShow* filter = sharedFilter<PolishOnShow>();
    for (QWidget* widget : form->findChildren<QWidget*>())
        if (!widget->testAttribute(Qt::WA_WState_Polished) && !widget->isVisibleTo(form))
            widget->installEventFilter(filter);
}
