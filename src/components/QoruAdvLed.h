// TQoruAdvLed: a 13 by 13 signal lamp in one of sixteen shapes and four rim looks, lit or
// unlit, that counts and reports every change of its state.
#pragma once

#include "platform/Color.h"
#include "platform/FormLoading.h"

#include <QImage>
#include <QWidget>

#include <cstdint>
#include <functional>

enum TBorder { brDefault, brRaised, brLowered };
enum TLedType {
    ltDiamond,
    ltEllipsHrz,
    ltEllipsVrt,
    ltMoonLeft,
    ltMoonRight,
    ltParallelBck,
    ltParallelFwd,
    ltPentagon,
    ltRound,
    ltRectangleHrz,
    ltRectangleVrt,
    ltSquare,
    ltTriangleDwn,
    ltTriangleLeft,
    ltTriangleRight,
    ltTriangleUp
};

using TLedStateChanged = std::function<void(QObject *Sender, bool LedOn, std::int32_t NumSwitch)>;
using TMouseEvent =
    std::function<void(QObject *Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y)>;

class TQoruAdvLed : public QWidget, public platform::Loadable
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TQoruAdvLed)

public:
    explicit TQoruAdvLed(QWidget *owner);

    TBorder BorderStyle() const { return FBorderStyle; }
    void setBorderStyle(TBorder value);
    TColor ColorOff() const { return FColorOff; }
    void setColorOff(TColor value) { SetColor(0, value); }
    TColor ColorOn() const { return FColorOn; }
    void setColorOn(TColor value) { SetColor(1, value); }
    bool Ctl3D() const { return FCtl3D; }
    void setCtl3D(bool value);
    bool LedOn() const { return FLedOn; }
    void setLedOn(bool value);
    TLedType LedType() const { return FLedType; }
    void setLedType(TLedType value);
    std::int32_t NumSwitch() const { return FNumSwitch; }

    TLedStateChanged OnLedStateChanged;
    std::function<void(QObject *Sender)> OnClick;
    TMouseEvent OnMouseDown;
    TMouseEvent OnMouseUp;

    // The colour the surroundings take: the parent's background.
    QColor Color() const;
    // The resource name of the picture for the current shape and look.
    QString BitmapName() const;
    // The picture as Paint draws it.
    QImage renderImage() const;

    void Loaded() override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void SetColor(int index, TColor value);
    void LoadLedBitmap();
    void repaintNow();

    TBorder FBorderStyle = brRaised;
    TColor FColorOff = clGreen;
    TColor FColorOn = clLime;
    bool FCtl3D = true;
    QImage FWorkBitmap;
    QImage FShapeBitmap;
    bool FLedOn = false;
    TLedType FLedType = ltRound;
    std::int32_t FNumSwitch = 0;
};
