// The about box's artwork, painted by the program itself: a leaf-shaped padlock over a notebook page.
#pragma once

#include <QPixmap>
#include <QSize>

[[nodiscard]] QPixmap DrawAboutPicture(QSize size);
