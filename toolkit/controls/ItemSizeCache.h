#pragma once
// TSizeCachingDelegate: the standard item delegate, remembering the size
// hints it works out. A list box lays all its items out again whenever its
// entries change, and each item's size hint lays out the item's text; with
// the cache an entry that comes back (a list set again with most of the same
// lines) costs a lookup. The size is the style's answer for the style
// option the delegate fills in, so that option is the key: its text, font,
// features, sizes, alignments, direction, state and rectangle, and the
// style.
#include <QHash>
#include <QStyledItemDelegate>

class TSizeCachingDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

  // At most this many sizes are kept; past it the cache starts afresh.
  static constexpr qsizetype kMaxEntries = 4096;

  struct TKey {
    QString text;
    QFont font;
    int features = 0;
    QSize decorationSize;
    int decorationPosition = 0;
    int decorationAlignment = 0;
    int displayAlignment = 0;
    int direction = 0;
    QSize rect;
    int checkState = 0;
    int state = 0;
    int viewItemPosition = 0;
    qint64 icon = 0;
    const void* style = nullptr;
    bool operator==(const TKey& other) const = default;
  };

 private:
  mutable QHash<TKey, QSize> sizes_;
};

size_t qHash(const TSizeCachingDelegate::TKey& key, size_t seed = 0);
