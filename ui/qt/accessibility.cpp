#include "ui/qt/accessibility.h"

#include "ui/qt/picture_box.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QWidget>

namespace {

// The accessible objects of the program's own classes that the widget library would present as
// panels.
QAccessibleInterface *OwnAccessible(const QString &className, QObject *object)
{
    auto *widget = qobject_cast<QWidget *>(object);
    if (!widget)
        return nullptr;
    if (className == QLatin1String(PictureBox::staticMetaObject.className()))
        return new QAccessibleWidget(widget, QAccessible::Graphic);
    if (className == QLatin1String("TForm1") && widget->isWindow())
        return new QAccessibleWidget(widget, QAccessible::Window);
    return nullptr;
}

// How the widget library's bridge to the accessibility bus is reached: the connection it opens
// to that bus is registered under this name, and each accessible object is exported at this
// path prefix followed by its unique id.
constexpr auto kBridgeConnection = "a11y";
constexpr auto kObjectPathPrefix = "/org/a11y/atspi/accessible/";
constexpr auto kRootPath = "/org/a11y/atspi/accessible/root";
constexpr auto kObjectEvents = "org.a11y.atspi.Event.Object";
// An announcement's politeness: spoken after what is being spoken.
constexpr int kPolite = 1;

} // namespace

void InstallAccessibleRoles()
{
    QAccessible::installFactory(OwnAccessible);
}

void Announce(QWidget *control, const QString &text)
{
    // The widget library of this platform has no announcement of its own: the event is sent on
    // its bridge's connection, from control's object, in the form of the bridge's other events
    // (kind, two numbers, the text, the application's root), so that a screen reader finds its
    // source.
    if (!QAccessible::isActive())
        return;
    QDBusConnection bus(QString::fromLatin1(kBridgeConnection));
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(control);
    if (!bus.isConnected() || !accessible)
        return;
    const QString path =
            QLatin1String(kObjectPathPrefix) + QString::number(QAccessible::uniqueId(accessible));
    QDBusMessage event = QDBusMessage::createSignal(path, QLatin1String(kObjectEvents),
                                                    QStringLiteral("Announcement"));
    QDBusArgument root;
    root.beginStructure();
    root << bus.baseService() << QDBusObjectPath(QLatin1String(kRootPath));
    root.endStructure();
    event << QString() << kPolite << 0 << QVariant::fromValue(QDBusVariant(text))
          << QVariant::fromValue(root);
    bus.send(event);
}
