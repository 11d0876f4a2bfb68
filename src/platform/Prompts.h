// Modal questions, error boxes and the beep, behind one seam that tests answer.
#pragma once

#include <QString>

class QWidget;

namespace platform {

enum class Answer { Yes, No, Cancel, Ok };
enum class Buttons { Ok, YesNo, YesNoCancel };
enum class Icon { None, Error, Question, Warning };

struct Prompt
{
    QString text;
    QString caption;
    Buttons buttons = Buttons::Ok;
    Answer defaultAnswer = Answer::Ok;
    Icon icon = Icon::None;
};

// What shows prompts and beeps. The default shows real message boxes.
class PromptHandler
{
public:
    virtual ~PromptHandler() = default;
    virtual Answer ask(QWidget *owner, const Prompt &prompt) = 0;
    virtual void beep() = 0;
};

// Shows the prompt modally, owned by owner; Escape and the close box answer Cancel
// (or No where there is no Cancel, Ok where Ok is all there is).
Answer ask(QWidget *owner, const Prompt &prompt);
void beep();

// Installs a handler (not owned); nullptr puts the real message boxes back.
void setPromptHandler(PromptHandler *handler);

} // namespace platform
