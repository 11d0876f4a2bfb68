// What a screen reader learns of the file text editor.
#pragma once

class QAccessibleInterface;
class QObject;
class QString;

namespace platform {

// The accessible interface of a FileTextEdit, for QAccessible::installFactory.
QAccessibleInterface *fileTextAccessible(const QString &key, QObject *object);

} // namespace platform
