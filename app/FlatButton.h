#pragma once

#include <QToolButton>

namespace quillan {

// A flat tool-bar button whose glyph sits above its caption, the caption wrapped onto as many
// lines as the button's width needs (a plain tool button would elide it), and the glyph
// shrunk to what the button's height leaves.
class TFlatButton : public QToolButton {
public:
    explicit TFlatButton(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRect CaptionRect() const;
};

} // namespace quillan
