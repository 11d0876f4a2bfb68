// Finishing a form's components.
#include "platform/FormLoading.h"

#include <QWidget>

namespace platform {
namespace {

void loadChildren(QObject *parent)
{
    for (QObject *child : parent->children()) {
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
