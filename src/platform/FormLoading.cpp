// Finishing a form's components.
#include "platform/FormLoading.h"

#include <QWidget>

namespace platform {
namespace {

void loadChildren(QObject *parent)
{
    // A copy: finishing a component may give the form new children (its hooks).
    // NOLINTNEXTLINE(performance-unnecessary-copy-initialization): the copy is the point.
    const QObjectList children = parent->children();
    for (QObject *child : children) {
        if (auto *loadable = dynamic_cast<Loadable *>(child))
            loadable->Loaded();
        loadChildren(child);
    }
}

} // namespace

void loadFormComponents(QWidget *form)
{
    loadChildren(form);
}

} // namespace platform
