#pragma once

#include "ButtonView.h"
#include "RulesContent.h"
#include "ZRTabSliderControl.h"
#include "ZRViewController.h"

#include <optional>

class QLabel;
class ImageView;
class TabSliderControl;
class DatabaseDAO;

// The relief finder: two sliders over the vertical items (places: "where")
// and the horizontal items (problems: "what") of the rules content, each
// under its caption; each pair may have a combination with
// a yes/no answer and the rule that governs it, which the show-rule button
// opens on a rule page. Main thread only; the store is read synchronously.
class ReliefViewController : public ZRViewController,
                             public ZRTabSliderControlProtocol,
                             public ButtonViewTarget
{
    Q_OBJECT

public:
    static constexpr int kHorizontalTag = 1;
    static constexpr int kVerticalTag = 2;

    explicit ReliefViewController(QObject *parent = nullptr);

    void setModule(int module) { m_module = module; }
    int module() const { return m_module; }

    void buttonMoved(ZRTabSliderButton *button) override;
    void showResult();
    void showRule();
    // The end of a touch on the show-rule button.
    void buttonClick(ButtonView *sender) override;

    const std::optional<rules::Combination> &combination() const { return m_combination; }
    TabSliderControl *horizontalSlider() const { return m_horizontal; }
    TabSliderControl *verticalSlider() const { return m_vertical; }
    QLabel *whereCaption() const { return m_labelWhere; }
    QLabel *whatCaption() const { return m_labelWhat; }
    QLabel *resultLabel() const { return m_resultLabel; }
    QLabel *noResultLabel() const { return m_noResultLabel; }
    ImageView *resultPicture() const { return m_result; }
    ButtonView *showRuleButton() const { return m_buttonShowRule; }
    // The picture name the answer shows ("Ja", "Nein"), empty for none.
    QString resultPictureName() const { return m_resultPictureName; }

protected:
    void loadView() override;
    void viewDidLoad() override;

private:
    void applyUI();
    void setupSliderView(DatabaseDAO &dao);
    // The id the current slider position shows on the other axis.
    qint64 currentId(TabSliderControl *slider) const;

    int m_module = 0;
    std::optional<rules::Combination> m_combination;
    TabSliderControl *m_horizontal = nullptr;
    TabSliderControl *m_vertical = nullptr;
    QWidget *m_horizontalHolder = nullptr;
    QWidget *m_verticalHolder = nullptr;
    QLabel *m_labelSimplification = nullptr;
    QLabel *m_labelWhere = nullptr;
    QLabel *m_labelWhat = nullptr;
    QLabel *m_labelResult = nullptr;
    ImageView *m_result = nullptr;
    QLabel *m_resultLabel = nullptr;
    QLabel *m_noResultLabel = nullptr;
    ButtonView *m_buttonShowRule = nullptr;
    // The button's face: the touch view draws only its title.
    QWidget *m_showRuleFace = nullptr;
    QString m_resultPictureName;
};
