// CIpAddressCtrl: the address control of the options page: four fields of
// 0 to 255 between dots in one edit frame. Typing three digits or a dot
// moves on to the next field, Backspace in an empty field goes back; a
// field above 255 becomes 255. A field may be blank; the address is
// complete only when all four are filled.
#pragma once

#include "card/OptionsModel.h"

#include <QFrame>

#include <array>

class QLineEdit;

namespace carddash::ui {

class CIpAddressCtrl : public QFrame {
    Q_OBJECT
public:
    explicit CIpAddressCtrl(QWidget *parent = nullptr);

    // The fields (blank ones empty), and setting all four at once.
    carddash::IpFields Fields() const;
    void SetFields(const carddash::IpFields &fields);
    // Empties every field.
    void ClearAddress();
    bool IsBlank() const;
    // The address text of the fields (carddash::IpTextOfFields).
    std::string Text() const { return carddash::IpTextOfFields(Fields()); }
    // The field's edit (0..3), for tests.
    QLineEdit *Field(int index) const { return m_fields[static_cast<size_t>(index)]; }

signals:
    // A field's text changed, by typing or by the program.
    void AddressChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void OnFieldEdited(int index);
    std::array<QLineEdit *, 4> m_fields{};
};

} // namespace carddash::ui
