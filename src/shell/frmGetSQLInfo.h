#pragma once

#include <QString>

#include <string>

#include "shared/PatternForm.h"

namespace fu::forms {
class Label;
class TextBox;
class CheckBox;
class CommandButton;
}  // namespace fu::forms

// The SQL Server settings window: the server's name and either the trusted login or a
// user ID and password of a product of the suite, saved in that product's settings (the
// password only in protected form). Test Connection tries a connection with the values
// as entered; Cancel leaves without saving, and ends the program when the product still
// has no server name and login kind (the login could not go on without them).
class frmGetSQLInfo : public PatternForm {
    Q_OBJECT
    Q_PROPERTY(QString AppID READ appIdQ WRITE setAppIdQ)
    Q_PROPERTY(QString SQLDB READ sqlDbQ WRITE setSqlDbQ)
public:
    frmGetSQLInfo();

    std::string AppID() const { return appId_; }
    void setAppID(const std::string& id) { appId_ = id; }
    std::string SQLDB() const { return sqlDb_; }
    void setSQLDB(const std::string& db) { sqlDb_ = db; }

    // Whether the last showing ended with Cancel, so the login can offer a way out
    // instead of bringing the window back for ever.
    static bool lastCancelled();

    fu::forms::Label* lblPrompts0;
    fu::forms::Label* lblPrompts1;
    fu::forms::Label* lblPrompts2;
    fu::forms::Label* lblPrompts3;
    fu::forms::Label* lblPrompts4;
    fu::forms::TextBox* Text1;
    fu::forms::CheckBox* chkTrusted;
    fu::forms::TextBox* Text2;
    fu::forms::TextBox* Text3;
    fu::forms::TextBox* Text4;
    fu::forms::CommandButton* TestButton;
    fu::forms::CommandButton* OKButton;
    fu::forms::CommandButton* CancelButton;

protected:
    void Form_Load() override;
    void Form_Activate() override;

private:
    QString appIdQ() const { return QString::fromStdString(appId_); }
    void setAppIdQ(const QString& v) { appId_ = v.toStdString(); }
    QString sqlDbQ() const { return QString::fromStdString(sqlDb_); }
    void setSqlDbQ(const QString& v) { sqlDb_ = v.toStdString(); }

    void LoadSettings();
    void ValidateUserName(bool& valid);
    void ValidatePasswords(bool& valid);
    void ValidateEntries(bool& valid);
    void setLoginBoxesEnabled(bool on);
    void chkTrusted_Click();
    void Text2_LostFocus();
    void Text4_LostFocus();
    void TestButton_Click();
    void OKButton_Click();
    void CancelButton_Click();

    std::string appId_;
    std::string sqlDb_;
    bool activated_ = false;
};
