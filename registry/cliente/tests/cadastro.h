#pragma once
// The client registry's screen for its tests: the stand-in server with the
// registry's data modules, every button enabled as for a support login, the
// subsystem's screens registered and the form shown; the company row's fields,
// a company opened in maintenance, and screenshots.
#include "core/testing/nivelacesso.h"
#include "core/util/mensagens.h"
#include "platform/data/dataset.h"
#include "platform/testing/testing.h"
#include "platform/ui/controls.h"
#include "platform/ui/pagecontrol.h"
#include "platform/ui/screenshot.h"
#include "registry/cliente/clientecadastro.h"
#include "registry/subsistema.h"
#include "registry/testing/servidor.h"

#include <QApplication>
#include <QLineEdit>

#include <memory>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

namespace registrotest {

class CadastroCliente : public Servidor {
protected:
    void SetUp() override
    {
        Servidor::SetUp();
        if (HasFatalFailure())
            return;
        acesso.Suporte = true;
        acesso.Instala();
        qv::registry::RegistraSubsistema();
        AntesDoForm();
        if (HasFatalFailure())
            return;
        form = std::make_unique<TfrmClienteCadastro>();
        form->show();
    }
    void TearDown() override
    {
        form.reset();
        SetAcessoTelas({});
        Servidor::TearDown();
    }
    // What a suite sets up once the screens are registered, before the form exists.
    virtual void AntesDoForm() { }

    qv::data::TClientDataSet* e() { return emp->cdsEmpresa; }
    QVariant v(const char* c) { return e()->FieldByName(QLatin1String(c))->Value(); }
    void define(const char* c, const QVariant& x) { e()->FieldByName(QLatin1String(c))->SetValue(x); }
    bool editando()
    {
        return e()->Active()
            && (e()->State() == qv::data::DataSetState::Edit || e()->State() == qv::data::DataSetState::Insert);
    }
    // The search of the list by one of its kinds.
    void pesquisa(int tipo, const QString& texto)
    {
        form->cbxTipoPesquisa->setCurrentIndex(tipo);
        form->edtPesquisa->setText(texto);
        form->btnPesquisar->click();
    }
    // Company `codigo` found by its code and put in edit with "Editar".
    void edita(int codigo)
    {
        pesquisa(0, QString::number(codigo));
        ASSERT_EQ(e()->RecordCount(), 1);
        form->btnAlterar->click();
    }
    // Company `codigo` in the maintenance tab, in edit mode, with `tab` in front
    // (what was being edited is cancelled first).
    void abre(int codigo, qv::ui::TTabSheet* tab)
    {
        if (editando())
            form->btnCancelar->click();
        edita(codigo);
        if (HasFatalFailure())
            return;
        form->pcCliente->SetActivePage(tab);
        QApplication::processEvents();
    }
    void foto(qv::ui::TTabSheet* tab, const char* nome)
    {
        form->pcCliente->SetActivePage(tab);
        fotoDialogo(form.get(), nome);
    }
    static void fotoDialogo(QWidget* w, const char* nome)
    {
        QApplication::processEvents();
        EXPECT_TRUE(qv::ui::SaveScreenshot(w, qv::testing::outputDir("registry") + "/" + nome)) << nome;
    }

    qv::ScopedMessageRecorder caixas; // a box no case expects never blocks the run
    TTabelaNivelAcesso acesso;
    std::unique_ptr<TfrmClienteCadastro> form;
};

} // namespace registrotest
