// The media player interface of the session bus (MPRIS 2.2) on QtDBus: the
// object /org/mpris/MediaPlayer2 under org.mpris.MediaPlayer2.NAME, with the
// root and the player interfaces. What it shows and what its methods do come
// from the toolkit-free side (core/media.h); this file only speaks D-Bus.
#include <sys/stat.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QPointer>
#include <QThread>

#include "platform/core/media.h"

namespace tw::qt {
namespace {

// Qt keeps D-Bus connections in a table by name. open() creates the entry under this name, and
// changed(), close() and Disconnect() find it again through the same constant instead of holding a
// connection member.
const char kConnName[] = "tunewell-media";
const char kPath[] = "/org/mpris/MediaPlayer2";
const char kRootIface[] = "org.mpris.MediaPlayer2";
const char kPlayerIface[] = "org.mpris.MediaPlayer2.Player";
const char kPropsIface[] = "org.freedesktop.DBus.Properties";
const char kIntroIface[] = "org.freedesktop.DBus.Introspectable";
// The object path MPRIS reserves for "no current track"; Metadata() sends it when the snapshot's
// track number is 0.
const char kNoTrack[] = "/org/mpris/MediaPlayer2/TrackList/NoTrack";

const char kErrUnknownMethod[] = "org.freedesktop.DBus.Error.UnknownMethod";
const char kErrUnknownIface[] = "org.freedesktop.DBus.Error.UnknownInterface";
const char kErrUnknownProp[] = "org.freedesktop.DBus.Error.UnknownProperty";
const char kErrReadOnly[] = "org.freedesktop.DBus.Error.PropertyReadOnly";
const char kErrInvalidArgs[] = "org.freedesktop.DBus.Error.InvalidArgs";
const char kErrNotSupported[] = "org.freedesktop.DBus.Error.NotSupported";

// Interface elements only, without the enclosing node element: Qt adds that around what
// introspect() returns, and Answer() adds it for the calls it serves itself. The text is kept by
// hand, so a property or method added to the maps or to Answer() has to be added here too, with
// the same D-Bus type.
const char kIntrospection[] = R"(  <interface name="org.mpris.MediaPlayer2">
    <method name="Raise"/>
    <method name="Quit"/>
    <property name="CanQuit" type="b" access="read"/>
    <property name="CanRaise" type="b" access="read"/>
    <property name="HasTrackList" type="b" access="read"/>
    <property name="Identity" type="s" access="read"/>
    <property name="DesktopEntry" type="s" access="read"/>
    <property name="SupportedUriSchemes" type="as" access="read"/>
    <property name="SupportedMimeTypes" type="as" access="read"/>
  </interface>
  <interface name="org.mpris.MediaPlayer2.Player">
    <method name="Next"/>
    <method name="Previous"/>
    <method name="Pause"/>
    <method name="PlayPause"/>
    <method name="Stop"/>
    <method name="Play"/>
    <method name="Seek"><arg name="Offset" type="x" direction="in"/></method>
    <method name="SetPosition">
      <arg name="TrackId" type="o" direction="in"/>
      <arg name="Position" type="x" direction="in"/>
    </method>
    <method name="OpenUri"><arg name="Uri" type="s" direction="in"/></method>
    <signal name="Seeked"><arg name="Position" type="x"/></signal>
    <property name="PlaybackStatus" type="s" access="read"/>
    <property name="LoopStatus" type="s" access="readwrite"/>
    <property name="Rate" type="d" access="read"/>
    <property name="Metadata" type="a{sv}" access="read"/>
    <property name="Volume" type="d" access="read"/>
    <property name="Position" type="x" access="read"/>
    <property name="MinimumRate" type="d" access="read"/>
    <property name="MaximumRate" type="d" access="read"/>
    <property name="CanGoNext" type="b" access="read"/>
    <property name="CanGoPrevious" type="b" access="read"/>
    <property name="CanPlay" type="b" access="read"/>
    <property name="CanPause" type="b" access="read"/>
    <property name="CanSeek" type="b" access="read"/>
    <property name="CanControl" type="b" access="read"/>
  </interface>
  <interface name="org.freedesktop.DBus.Properties">
    <method name="Get">
      <arg name="interface_name" type="s" direction="in"/>
      <arg name="property_name" type="s" direction="in"/>
      <arg name="value" type="v" direction="out"/>
    </method>
    <method name="GetAll">
      <arg name="interface_name" type="s" direction="in"/>
      <arg name="properties" type="a{sv}" direction="out"/>
    </method>
    <method name="Set">
      <arg name="interface_name" type="s" direction="in"/>
      <arg name="property_name" type="s" direction="in"/>
      <arg name="value" type="v" direction="in"/>
    </method>
    <signal name="PropertiesChanged">
      <arg name="interface_name" type="s"/>
      <arg name="changed_properties" type="a{sv}"/>
      <arg name="invalidated_properties" type="as"/>
    </signal>
  </interface>
)";

QStringList ToList(const std::vector<std::string>& v) {
  QStringList l;
  for (const std::string& s : v) l << QString::fromStdString(s);
  return l;
}

// Builds the a{sv} map of the current track. Track 7 gets the id /org/tunewell/track/7; track 0
// gets a map holding nothing but the reserved id. The id is wrapped in QDBusObjectPath because a
// plain QString would go out as type s, not o.
QVariantMap Metadata(const media::Snapshot& s) {
  QVariantMap m;
  if (!s.track) {
    m["mpris:trackid"] = QVariant::fromValue(QDBusObjectPath(kNoTrack));
    return m;
  }
  QString path = QStringLiteral("/org/tunewell/track/%1").arg(s.track);
  m["mpris:trackid"] = QVariant::fromValue(QDBusObjectPath(path));
  if (!s.url.empty()) m["xesam:url"] = QString::fromUtf8(s.url);
  m["xesam:title"] = QString::fromUtf8(s.title);
  // A list even for a single text, since MPRIS defines xesam:comment as an array of strings.
  if (!s.player.empty()) m["xesam:comment"] = QStringList{QString::fromUtf8(s.player)};
  return m;
}

QVariantMap RootProperties(const media::Snapshot& s) {
  return QVariantMap{
      {"CanQuit", true},
      {"CanRaise", true},
      {"HasTrackList", false},
      {"Identity", QString::fromUtf8(s.identity)},
      {"DesktopEntry", QString::fromUtf8(s.desktopEntry)},
      {"SupportedUriSchemes", QStringList{"file"}},
      {"SupportedMimeTypes", ToList(s.mimeTypes)},
  };
}

// One builder for two uses. With the default mask it returns the full set for Get, GetAll and Set;
// with a mask of change bits it returns just the properties named, so kCanPlay alone gives a map
// with the one entry CanPlay.
QVariantMap PlayerProperties(const media::Snapshot& s, unsigned only = ~0u) {
  QVariantMap m;
  // Paused is never reported, which agrees with CanPause being false below.
  if (only & media::kPlaybackStatus)
    m["PlaybackStatus"] = QString(s.playing ? "Playing" : "Stopped");
  if (only & media::kLoopStatus) m["LoopStatus"] = QString(s.looping ? "Playlist" : "None");
  if (only & media::kMetadata) m["Metadata"] = Metadata(s);
  if (only & media::kCanPlay) m["CanPlay"] = s.canPlay;
  if (only & media::kCanGoNext) m["CanGoNext"] = s.canNext;
  if (only & media::kCanGoPrevious) m["CanGoPrevious"] = s.canPrevious;
  // What follows is either constant or, like Position, not announced by MPRIS through
  // PropertiesChanged, so a partial map ends here.
  if (only != ~0u) return m;
  m["Rate"] = 1.0;
  m["MinimumRate"] = 1.0;
  m["MaximumRate"] = 1.0;
  m["Volume"] = 1.0;
  // The explicit qlonglong makes this D-Bus type x, as the introspection text declares. The value
  // is in microseconds.
  m["Position"] = QVariant::fromValue<qlonglong>(s.positionUs);
  m["CanPause"] = false;
  m["CanSeek"] = false;
  m["CanControl"] = true;
  return m;
}

// Takes a fresh snapshot on each call, so replies are not served from a cache. The flag known
// tells an interface that doesn't exist from one whose map is merely empty.
QVariantMap Properties(const QString& iface, bool* known) {
  media::Snapshot s = media::Current();
  *known = true;
  if (iface == kRootIface) return RootProperties(s);
  if (iface == kPlayerIface) return PlayerProperties(s);
  *known = false;
  return {};
}

// The one object of the player. Requests are carried out on the GUI thread,
// where the control window lives.
class PlayerObject : public QDBusVirtualObject {
 public:
  QString introspect(const QString& path) const override {
    (void)path;
    return QString::fromLatin1(kIntrospection);
  }

  // Claims each message by returning true, so Qt's own handling of Introspect and Properties is
  // not reached and Answer() has to cover both.
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    if (QThread::currentThread() == qApp->thread()) {
      Handle(message, connection);
    } else {
      // Tells Qt that the reply will be sent later by Handle(). The lambda copies message and
      // connection, as the references end with this call, and Handle() is static, so a queued
      // request does not depend on this object, which close() may have deleted by then.
      message.setDelayedReply(true);
      QMetaObject::invokeMethod(
          qApp, [message, connection] { Handle(message, connection); }, Qt::QueuedConnection);
    }
    return true;
  }

 private:
  // The request is carried out even if the caller wants no reply; only the sending is skipped.
  static void Handle(const QDBusMessage& msg, const QDBusConnection& conn) {
    QDBusMessage reply = Answer(msg);
    if (msg.isReplyRequired()) conn.send(reply);
  }

  // Picks the action by interface and member. D-Bus lets a caller leave the interface out, so an
  // empty one is tried against the root methods and then the player methods; this works because no
  // member name occurs in both. Properties and Introspect calls must name their interface.
  static QDBusMessage Answer(const QDBusMessage& msg) {
    const QString iface = msg.interface();
    const QString member = msg.member();
    const QList<QVariant> args = msg.arguments();
    if (iface == kPropsIface) return AnswerProperties(msg, member, args);
    if (iface == kIntroIface && member == "Introspect")
      return msg.createReply(QString("<node>\n") + kIntrospection + "</node>\n");
    if (iface == kRootIface || iface.isEmpty()) {
      // The comma operator runs the action first and then yields the reply, here and in the lines
      // below.
      if (member == "Raise") return media::Raise(), msg.createReply();
      if (member == "Quit") return media::Quit(), msg.createReply();
    }
    if (iface == kPlayerIface || iface.isEmpty()) {
      if (member == "Play") return media::Play(), msg.createReply();
      if (member == "PlayPause") return media::PlayPause(), msg.createReply();
      if (member == "Stop") return media::Stop(), msg.createReply();
      if (member == "Next") return media::Next(), msg.createReply();
      if (member == "Previous") return media::Previous(), msg.createReply();
      // No pausing, no seeking: these are accepted and do nothing.
      if (member == "Pause" || member == "Seek" || member == "SetPosition")
        return msg.createReply();
      if (member == "OpenUri") return AnswerOpenUri(msg, args);
    }
    return msg.createErrorReply(kErrUnknownMethod, "No such method: " + iface + "." + member);
  }

  static QDBusMessage AnswerOpenUri(const QDBusMessage& msg, const QList<QVariant>& args) {
    if (args.size() != 1 || args[0].metaType() != QMetaType::fromType<QString>())
      return msg.createErrorReply(kErrInvalidArgs, "OpenUri takes one URI");
    // Each result has its own error so that a client can tell a bad URI from a player that is not
    // accepting files. kRefused leaves the switch for the error at the end.
    switch (media::OpenUri(args[0].toString().toStdString())) {
      case media::OpenResult::kQueued: return msg.createReply();
      case media::OpenResult::kNotFileUri:
        return msg.createErrorReply(kErrNotSupported, "Only file URIs can be opened");
      case media::OpenResult::kBadUri:
        return msg.createErrorReply(kErrInvalidArgs, "Not a local file URI");
      case media::OpenResult::kNoFile: return msg.createErrorReply(kErrInvalidArgs, "No such file");
      case media::OpenResult::kRefused: break;
    }
    return msg.createErrorReply(kErrNotSupported, "The player takes no files now");
  }

  // Serves Get, GetAll and Set with checks in a fixed order: interface, then property name, then
  // existence, then the member itself. Later lines rely on the earlier ones: args[1] is read only
  // after the size check, and props[name] only after contains().
  static QDBusMessage AnswerProperties(const QDBusMessage& msg, const QString& member,
                                       const QList<QVariant>& args) {
    if (args.isEmpty() || args[0].metaType() != QMetaType::fromType<QString>())
      return msg.createErrorReply(kErrInvalidArgs, "No interface named");
    bool known = false;
    QVariantMap props = Properties(args[0].toString(), &known);
    if (!known) return msg.createErrorReply(kErrUnknownIface, "No such interface");
    if (member == "GetAll") return msg.createReply(props);
    if (args.size() < 2 || args[1].metaType() != QMetaType::fromType<QString>())
      return msg.createErrorReply(kErrInvalidArgs, "No property named");
    QString name = args[1].toString();
    if (!props.contains(name)) return msg.createErrorReply(kErrUnknownProp, "No such property");
    // Get must return type v, so the value is wrapped in QDBusVariant; without it Rate would go
    // out as a bare d.
    if (member == "Get") return msg.createReply(QVariant::fromValue(QDBusVariant(props[name])));
    if (member != "Set") return msg.createErrorReply(kErrUnknownMethod, "No such method");
    // LoopStatus is the one writable property. A name that doesn't exist has already been answered
    // with UnknownProperty, so this error concerns existing ones.
    if (args[0].toString() != kPlayerIface || name != "LoopStatus")
      return msg.createErrorReply(kErrReadOnly, name + " cannot be set");
    // A missing value, or a third argument that is not a variant, ends up as an invalid QVariant.
    // The type test below then rejects it before SetLoopStatus() is called.
    QVariant v = args.size() == 3 ? args[2].value<QDBusVariant>().variant() : QVariant();
    if (v.metaType() != QMetaType::fromType<QString>() ||
        !media::SetLoopStatus(v.toString().toStdString()))
      return msg.createErrorReply(kErrInvalidArgs, "LoopStatus is None or Playlist here");
    return msg.createReply();
  }
};

// A D-Bus address value keeps only these characters as they are.
QString EscapeAddressValue(const QByteArray& raw) {
  QString out;
  // Bytes are taken as unsigned so that those from 0x80 up print as two hex digits rather than a
  // sign-extended number. A space becomes %20: "/tmp/my dir/bus" gives "/tmp/my%20dir/bus".
  for (unsigned char c : raw) {
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-' ||
        c == '_' || c == '/' || c == '.' || c == '\\' || c == '*')
      out += QChar(c);
    else
      out += QString::asprintf("%%%02x", c);
  }
  return out;
}

// The session bus's address: the environment's, else the usual socket of the
// user's runtime directory. Empty when there is neither: no bus is started
// on the program's behalf.
QString SessionBusAddress() {
  QString addr = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
  // Used as it stands, since the variable already holds a complete, escaped D-Bus address.
  if (!addr.isEmpty()) return addr;
  QByteArray dir = qgetenv("XDG_RUNTIME_DIR");
  if (dir.isEmpty()) return {};
  QByteArray sock = dir + "/bus";
  struct stat st;
  // The path must exist and be a socket. With the runtime directory /run/user/1000 the result is
  // unix:path=/run/user/1000/bus. Whether anything listens there shows only when open() connects.
  if (stat(sock.constData(), &st) != 0 || !S_ISSOCK(st.st_mode)) return {};
  return "unix:path=" + EscapeAddressValue(sock);
}

// Owns the connection and the object published on it. connected_ becomes true only once the object
// and the service name are both registered; until then changed() does nothing.
class MprisBus : public media::MediaBus {
 public:
  bool open(const std::string& name) override {
    // Drops any earlier registration first, so open() can be called again with another name.
    close();
    if (!QCoreApplication::instance()) return false;
    QString addr = SessionBusAddress();
    if (addr.isEmpty()) return false;
    QDBusConnection conn = QDBusConnection::connectToBus(addr, kConnName);
    service_ = "org.mpris.MediaPlayer2." + QString::fromStdString(name);
    // The object is registered before the service name, so a client that sees the name appear
    // finds the object already there. If any step fails, Disconnect() undoes the ones before it.
    // The object also serves as context of the hook on qApp below, so deleting it removes that
    // hook and reopening does not pile up several.
    object_ = std::make_unique<PlayerObject>();
    if (!conn.isConnected() ||
        !conn.registerVirtualObject(kPath, object_.get(), QDBusConnection::SingleNode) ||
        !conn.registerService(service_)) {
      Disconnect();
      return false;
    }
    connected_ = true;
    // The application may go before the program closes the controls.
    QObject::connect(qApp, &QObject::destroyed, object_.get(), [this] { close(); });
    return true;
  }

  // Announces the player properties whose bits are set in changes. Values come from a snapshot
  // taken now, not from the moment of the change. The empty list at the end says that no property
  // was invalidated without its new value being sent.
  void changed(unsigned changes) override {
    if (!connected_) return;
    QDBusMessage signal = QDBusMessage::createSignal(kPath, kPropsIface, "PropertiesChanged");
    signal << QString(kPlayerIface) << PlayerProperties(media::Current(), changes) << QStringList();
    QDBusConnection(kConnName).send(signal);
  }

  // Can be repeated: after the first call both conditions are false and it returns at once. The
  // name is given up before the object, the reverse of open().
  void close() override {
    if (!connected_ && !object_) return;
    if (connected_) {
      QDBusConnection conn(kConnName);
      conn.unregisterService(service_);
      conn.unregisterObject(kPath);
    }
    Disconnect();
  }

 private:
  // Shared by close() and by a failed open(), where connected_ is still false. The object is
  // deleted last, after the named connection has been dropped.
  void Disconnect() {
    connected_ = false;
    QDBusConnection::disconnectFromBus(kConnName);
    object_.reset();
  }

  bool connected_ = false;
  QString service_;
  std::unique_ptr<PlayerObject> object_;
};

// Each call gives the caller a new, unconnected bus; nothing reaches D-Bus until its open().
std::unique_ptr<media::MediaBus> MakeBus() {
  return std::make_unique<MprisBus>();
}

// Linked whole with the backend: registers the bus at start-up.
struct Install {
  // Runs during static initialization, before main() can have created the application object that
  // open() requires, so just the factory function is handed over here.
  Install() { media::setMediaBusFactory(MakeBus); }
} g_install;

}  // namespace
}  // namespace tw::qt
