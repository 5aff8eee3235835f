#pragma once
// Icons that every window shares, so that opening and closing dialogs does
// not grow Qt's pixmap cache.
//
// Qt caches each icon pixmap it paints under the identity of the pixmap, in
// a cache bounded by cost (10 MiB of pixels by default), not by count. The
// style makes a new icon, with new pixmaps, on every call of standardIcon:
// so each dialog's buttons and message icon left about 2 kB per dialog in
// the cache (a file dialog 5 kB), until some 20 MB were held; and a file
// dialog's list header asks its model for a new 16x1 spacer image on every
// painting, whose 64 bytes of pixels cost almost nothing against the bound
// while the entry takes half a kilobyte of memory, so that bound lay near
// 100 MB. Shared icons and a shared spacer are looked up again instead.
#include <QIcon>
#include <QIdentityProxyModel>
#include <QProxyStyle>
#include <map>
#include <tuple>

// The application's style, whose standard icons (those asked for without a
// style option, as dialogs ask for theirs) are made once for each icon,
// layout direction and pixel ratio, and then shared.
class TSharedIconStyle : public QProxyStyle {
 public:
  using QProxyStyle::QProxyStyle;

  QIcon standardIcon(StandardPixmap icon, const QStyleOption* option, const QWidget* widget) const override;

 private:
  mutable std::map<std::tuple<int, bool, qreal>, QIcon> icons_;
};

// Makes the application's style a TSharedIconStyle over the style it has.
void UseSharedIconStyle();

// The name of the application's style, also when a proxy style wraps it.
QString ApplicationStyleName();

// A file dialog's model, for QFileDialog::setProxyModel: the file system
// model as it is, but for the spacer of the header's first section, which
// is one pixmap for all the dialogs of the program.
class TFileHeaderSpacerModel : public QIdentityProxyModel {
 public:
  using QIdentityProxyModel::QIdentityProxyModel;

  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
};
