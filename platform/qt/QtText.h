#pragma once
// The models' UTF-8 strings as the widgets show them.
#include <QString>

#include <string>

namespace qm {

inline QString text(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// Buttons and menus take '&' as an access key; the models' captions have none.
inline QString plainCaption(const std::string& s) { return text(s).replace(u'&', QStringLiteral("&&")); }

// Labels show "\r\n" as one line break.
inline QString labelText(const std::string& s) { return text(s).replace(QStringLiteral("\r\n"), QStringLiteral("\n")); }

} // namespace qm
