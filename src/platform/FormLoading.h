// The step after a form has created and configured its components: what reading a form
// description ends with. Components made in code outside a form never see it.
#pragma once

class QWidget;

namespace platform {

// A component that finishes its set-up once its form has been read.
class Loadable
{
public:
    virtual ~Loadable() = default;
    virtual void Loaded() = 0;
};

// Calls Loaded() on every component of the form, in the order they were created.
void loadFormComponents(QWidget *form);

} // namespace platform
