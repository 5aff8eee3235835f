// The item delegate that keeps the size hints of the items it measured.
#include "toolkit/controls/ItemSizeCache.h"

#include <QApplication>
#include <QStyle>
#include <QWidget>

// The text tells entries apart; the font, dearer to hash, is left to the
// comparison of keys whose hashes meet.
size_t qHash(const TSizeCachingDelegate::TKey& key, size_t seed) {
  return qHashMulti(seed, key.text, key.features, key.rect.width(), key.rect.height(), key.icon);
}

QSize TSizeCachingDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  // An item's own size hint is taken as it is, as the standard delegate does.
  if (index.data(Qt::SizeHintRole).isValid()) return QStyledItemDelegate::sizeHint(option, index);
  QStyleOptionViewItem filled = option;
  initStyleOption(&filled, index);
  const QStyle* style = filled.widget ? filled.widget->style() : QApplication::style();
  const TKey key{filled.text,
                 filled.font,
                 static_cast<int>(filled.features),
                 filled.decorationSize,
                 static_cast<int>(filled.decorationPosition),
                 static_cast<int>(filled.decorationAlignment),
                 static_cast<int>(filled.displayAlignment),
                 static_cast<int>(filled.direction),
                 filled.rect.size(),
                 static_cast<int>(filled.checkState),
                 static_cast<int>(filled.state),
                 static_cast<int>(filled.viewItemPosition),
                 filled.icon.isNull() ? 0 : filled.icon.cacheKey(),
                 style};
  if (auto it = sizes_.constFind(key); it != sizes_.constEnd()) return *it;
  const QSize size = QStyledItemDelegate::sizeHint(option, index);
  if (sizes_.size() >= kMaxEntries) sizes_.clear();
  sizes_.insert(key, size);
  return size;
}
