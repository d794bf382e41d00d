#pragma once

#include <QWidget>

class QLineEdit;
class QPushButton;
class SearchBar;

// What a search bar tells its owner.
class SearchBarDelegate
{
public:
    virtual ~SearchBarDelegate() = default;
    virtual void searchBarSearchButtonClicked(SearchBar *bar) { }
    virtual void searchBarCancelButtonClicked(SearchBar *bar) { }
    virtual void searchBarTextDidChange(SearchBar *bar, const QString &text) { }
};

// A text field with a search key (Return) and an optional cancel button.
// The delegate is not owned. Main thread only.
class SearchBar : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kHeight = 44;

    explicit SearchBar(QWidget *parent = nullptr);

    void setDelegate(SearchBarDelegate *delegate) { m_delegate = delegate; }
    QString text() const;
    void setText(const QString &text);
    void setPlaceholder(const QString &text);
    void setShowsCancelButton(bool shows);
    bool showsCancelButton() const { return m_showsCancel; }
    void setBarTintColor(const QColor &color);

    bool becomeFirstResponder();
    void resignFirstResponder();
    bool isFirstResponder() const;

    QLineEdit *textField() const { return m_field; }
    // What the search key and the cancel button do; tests call them.
    void clickSearchButton();
    void clickCancelButton();

private:
    SearchBarDelegate *m_delegate = nullptr;
    QLineEdit *m_field = nullptr;
    QPushButton *m_cancel = nullptr;
    bool m_showsCancel = false;
};
