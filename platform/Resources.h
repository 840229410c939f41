#pragma once
// Our bitmaps, sounds, animation and icons, compiled into the program and
// found by name without regard to case ("Plock" and "PLOCK" are one).
#include <QByteArray>
#include <QPixmap>
#include <QString>
#include <string>

namespace platform {

// A null pixmap when there is no such bitmap.
QPixmap bitmapResource(const std::string& name);
// The WAV file's bytes; empty when there is no such sound.
QByteArray soundResource(const std::string& name);
// A resource path for QMovie; empty when there is no such animation.
QString animationResource(const std::string& name);
QPixmap iconResource(const std::string& name);

enum class ResourceKind { Bitmap, Sound, Animation, Icon };
bool resourceExists(ResourceKind kind, const std::string& name);

} // namespace platform
