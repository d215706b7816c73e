#pragma once
// The program's pictures, compiled in as a Qt resource: the icon in its
// three looks for the tray, and the pictures the forms' images show.
#include <QIcon>
#include <QString>

#include <string>

namespace qm {

// The resource path of a picture asset ("indicator", "about"), empty if unknown.
QString AssetPath(const std::string& asset);
// The program's icon, all eight images of quillmere.ico.
QIcon ProgramIcon();
// The same icon in shades of grey, alpha kept: the tray's "not listening".
QIcon GreyIcon(const QIcon& icon);
// The same icon with the recognition indicator over its lower right: the tray's "hearing".
QIcon HearingIcon(const QIcon& icon);

} // namespace qm
