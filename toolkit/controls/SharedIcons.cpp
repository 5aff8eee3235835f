// Icons that every window shares (see SharedIcons.h).
#include "toolkit/controls/SharedIcons.h"

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QPixmapCache>
#include <QStyleFactory>
#include <QWidget>

// Keeps one icon or pixmap per distinct look and hands it out again. UseSharedIconStyle installs
// the style that holds the icon map, while header spacers go through Qt's global pixmap cache,
// keyed by size.
QIcon TSharedIconStyle::standardIcon(StandardPixmap icon, const QStyleOption* option, const QWidget* widget) const {
  // An option may carry a direction, a size or a state of its own.
  if (option) return QProxyStyle::standardIcon(icon, option, widget);
  const qreal ratio = widget ? widget->devicePixelRatioF() : qApp->devicePixelRatio();
  const auto key = std::tuple(static_cast<int>(icon), QGuiApplication::isRightToLeft(), ratio);
  auto found = icons_.find(key);
  if (found == icons_.end()) found = icons_.emplace(key, QProxyStyle::standardIcon(icon, option, widget)).first;
  return found->second;
}

void UseSharedIconStyle() {
  if (dynamic_cast<TSharedIconStyle*>(QApplication::style())) return;
  // The base style is created afresh by name, because setStyle deletes the application's old style
  // and a proxy around that one would be left dangling.
  QApplication::setStyle(new TSharedIconStyle(QStyleFactory::create(QApplication::style()->name())));
}

QString ApplicationStyleName() {
  const QStyle* style = QApplication::style();
  // Looks through one proxy level only.
  if (const auto* proxy = qobject_cast<const QProxyStyle*>(style)) style = proxy->baseStyle();
  return style->name();
}

QVariant TFileHeaderSpacerModel::headerData(int section, Qt::Orientation orientation, int role) const {
  const QVariant data = QIdentityProxyModel::headerData(section, orientation, role);
  if (role != Qt::DecorationRole || data.typeId() != QMetaType::QImage) return data;
  const QImage spacer = data.value<QImage>();
  const QString key = QStringLiteral("tobrel-header-spacer-%1x%2").arg(spacer.width()).arg(spacer.height());
  QPixmap shared;
  // The cache may have evicted the pixmap, so a miss simply makes it again.
  if (!QPixmapCache::find(key, &shared)) {
    shared = QPixmap::fromImage(spacer);
    QPixmapCache::insert(key, shared);
  }
  return shared;
}
