// The pictures the calculator draws for itself: the start-up title card and the icon.
#pragma once

#include <QIcon>
#include <QImage>

constexpr int splash_width = 630;
constexpr int splash_height = 370;

// The title card: CALVORIN underlined, "Fixed Income Calculator" and a version mark, black
// on a dark red field inside a white frame.
QImage splash_picture();

// The icon at `size` pixels square, and as a set of the usual sizes.
QImage icon_picture(int size);
QIcon app_icon();
