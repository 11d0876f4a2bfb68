// Real message boxes for the prompt seam.
#include "platform/Prompts.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace platform {
namespace {

// Icon::None shares its exit with a value outside the enumeration: both leave the switch and give
// a box without an icon.
QMessageBox::Icon toQIcon(Icon icon)
{
    switch (icon) {
    case Icon::Error:
        return QMessageBox::Critical;
    case Icon::Question:
        return QMessageBox::Question;
    case Icon::Warning:
        return QMessageBox::Warning;
    case Icon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

class MessageBoxPrompts final : public PromptHandler
{
public:
    Answer ask(QWidget *owner, const Prompt &prompt) override
    {
        QMessageBox box(toQIcon(prompt.icon), prompt.caption, prompt.text, QMessageBox::NoButton, owner);
        // Qt would otherwise guess the format from the content, and text holding something like
        // "<b>" could be rendered as markup instead of shown as written.
        box.setTextFormat(Qt::PlainText);
        // Buttons outside the chosen set stay null, which the tests after exec() rely on.
        QPushButton *yes = nullptr, *no = nullptr, *cancel = nullptr, *ok = nullptr;
        switch (prompt.buttons) {
        case Buttons::Ok:
            ok = box.addButton(QMessageBox::Ok);
            // The escape button is what Escape and the close box count as clicking, so each set
            // names its mildest answer.
            box.setEscapeButton(ok);
            break;
        case Buttons::YesNo:
            yes = box.addButton(QMessageBox::Yes);
            no = box.addButton(QMessageBox::No);
            box.setEscapeButton(no);
            break;
        case Buttons::YesNoCancel:
            yes = box.addButton(QMessageBox::Yes);
            no = box.addButton(QMessageBox::No);
            cancel = box.addButton(QMessageBox::Cancel);
            box.setEscapeButton(cancel);
            break;
        }
        // The default answer should belong to the chosen set: with YesNo and Answer::Ok, ok is
        // still null here.
        switch (prompt.defaultAnswer) {
        case Answer::Yes:
            box.setDefaultButton(yes);
            break;
        case Answer::No:
            box.setDefaultButton(no);
            break;
        case Answer::Cancel:
            box.setDefaultButton(cancel);
            break;
        case Answer::Ok:
            box.setDefaultButton(ok);
            break;
        }
        box.exec();
        QAbstractButton *clicked = box.clickedButton();
        // The null test matters because clickedButton() can itself return null, which would
        // otherwise equal the pointer of a button that was never added.
        if (clicked == yes && yes)
            return Answer::Yes;
        if (clicked == no && no)
            return Answer::No;
        if (clicked == ok && ok)
            return Answer::Ok;
        // Reached when no added button was clicked; the answer is the one the set's escape button
        // stands for.
        return prompt.buttons == Buttons::YesNoCancel ? Answer::Cancel
               : prompt.buttons == Buttons::YesNo     ? Answer::No
                                                      : Answer::Ok;
    }

    void beep() override { QApplication::beep(); }
};

MessageBoxPrompts s_messageBoxes;
// Never null: it starts at the message boxes, and setPromptHandler() turns nullptr back into them,
// so callers need no check.
PromptHandler *s_handler = &s_messageBoxes;

} // namespace

Answer ask(QWidget *owner, const Prompt &prompt)
{
    return s_handler->ask(owner, prompt);
}

void beep()
{
    s_handler->beep();
}

void setPromptHandler(PromptHandler *handler)
{
    s_handler = handler ? handler : &s_messageBoxes;
}

} // namespace platform
