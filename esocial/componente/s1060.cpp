/*
 * Writes and reads the document of one work environment entry. GerarXML hands GerarDocumento a
 * function that appends the elements through Gerador, with ModoLancamento deciding which groups
 * appear. LerXML goes the other way and derives the mode from the elements found. Both work on
 * infoAmbiente, whose optional parts come into being when their accessor is called, so merely
 * looking through an accessor changes what the Inst methods answer.
 */
#include "esocial/componente/s1060.h"

#include "esocial/componente/leitor.h"

namespace qv::esocial {

TDadosAmbiente& TInfoAmbiente::dadosAmbiente()
{
    if (!m_dados)
        m_dados = std::make_unique<TDadosAmbiente>();
    return *m_dados;
}

// Calling this makes novaValidadeInst() true, and GerarXML then writes the group for a change even
// if nothing was filled in.
TIdePeriodo& TInfoAmbiente::novaValidade()
{
    if (!m_novaValidade)
        m_novaValidade = std::make_unique<TIdePeriodo>();
    return *m_novaValidade;
}

TEvtTabAmbiente::TEvtTabAmbiente(TACBreSocial* AACBreSocial) : TeSocialEvento(AACBreSocial)
{
    schema = schevtTabAmbiente;
}

bool TEvtTabAmbiente::GerarXML()
{
    return GerarDocumento(QStringLiteral("evtTabAmbiente"), ideEmpregador, [this] {
        GerarIdeEvento(ideEvento);
        GerarIdeEmpregador(ideEmpregador);
        Gerador.wGrupo(QStringLiteral("infoAmbiente"));
        // Pairs with GerarModoFechamento below, which must get the same mode; the groups of the
        // entry belong between the two calls.
        GerarModoAbertura(ModoLancamento);

        const TIdeAmbiente& ide = infoAmbiente.ideAmbiente;
        Gerador.wGrupo(QStringLiteral("ideAmbiente"));
        Gerador.wCampo(tcStr, QStringLiteral("codAmb"), 1, 30, 1, ide.codAmb);
        // Exactly 7 characters, as in "2024-01"; another length is still written, with an alert.
        // fimValid is optional and left out when empty.
        Gerador.wCampo(tcStr, QStringLiteral("iniValid"), 7, 7, 1, ide.iniValid);
        Gerador.wCampo(tcStr, QStringLiteral("fimValid"), 7, 7, 0, ide.fimValid);
        Gerador.wGrupo(QStringLiteral("/ideAmbiente"));

        // A removal carries just the key above. In the other modes the accessor creates missing
        // data, so the group is written even then, with alerts for its empty required texts.
        if (ModoLancamento != mlExclusao) {
            const TDadosAmbiente& d = infoAmbiente.dadosAmbiente();
            Gerador.wGrupo(QStringLiteral("dadosAmbiente"));
            Gerador.wCampo(tcStr, QStringLiteral("nmAmb"), 1, 100, 1, d.nmAmb);
            Gerador.wCampo(tcStr, QStringLiteral("dscAmb"), 1, 8000, 1, d.dscAmb);
            Gerador.wCampo(tcStr, QStringLiteral("localAmb"), 1, 1, 1, CodigoDe(d.localAmb));
            Gerador.wCampo(tcStr, QStringLiteral("tpInsc"), 1, 1, 0, CodigoDe(d.tpInsc));
            Gerador.wCampo(tcStr, QStringLiteral("nrInsc"), 1, 15, 0, d.nrInsc);
            Gerador.wCampo(tcStr, QStringLiteral("codLotacao"), 1, 30, 0, d.codLotacao);
            Gerador.wGrupo(QStringLiteral("/dadosAmbiente"));
        }
        // novaValidadeInst() is asked first because novaValidade() would itself create the period.
        if (ModoLancamento == mlAlteracao && infoAmbiente.novaValidadeInst())
            GerarIdePeriodo(infoAmbiente.novaValidade(), QStringLiteral("novaValidade"));

        GerarModoFechamento(ModoLancamento);
        Gerador.wGrupo(QStringLiteral("/infoAmbiente"));
    });
}

bool TEvtTabAmbiente::LerXML()
{
    const TLeitorEvento leitor(XML());
    bool ok = false;
    if (const auto g = leitor.Grupo(QStringLiteral("ideEvento"))) {
        ideEvento.ProcEmi = DeCodigo<TpProcEmi>(leitor.Campo(g, QStringLiteral("procEmi")), ok);
        ideEvento.VerProc = leitor.Campo(g, QStringLiteral("verProc"));
    }
    if (const auto g = leitor.Grupo(QStringLiteral("ideEmpregador"))) {
        ideEmpregador.TpInsc = DeCodigo<tpTpInsc>(leitor.Campo(g, QStringLiteral("tpInsc")), ok);
        ideEmpregador.NrInsc = leitor.Campo(g, QStringLiteral("nrInsc"));
    }
    // The fields are sought inside this group, so its tpInsc and nrInsc are not mixed up with the
    // employer's, which bear the same names.
    if (const auto g = leitor.Grupo(QStringLiteral("dadosAmbiente"))) {
        TDadosAmbiente& d = infoAmbiente.dadosAmbiente();
        d.nmAmb = leitor.Campo(g, QStringLiteral("nmAmb"));
        d.dscAmb = leitor.Campo(g, QStringLiteral("dscAmb"));
        d.localAmb = DeCodigo<tpLocalAmb>(leitor.Campo(g, QStringLiteral("localAmb")), ok);
        d.tpInsc = DeCodigo<tpTpInsc>(leitor.Campo(g, QStringLiteral("tpInsc")), ok);
        d.nrInsc = leitor.Campo(g, QStringLiteral("nrInsc"));
        d.codLotacao = leitor.Campo(g, QStringLiteral("codLotacao"));
    }
    // novaValidade has an iniValid and a fimValid too, hence the search inside ideAmbiente.
    if (const auto g = leitor.Grupo(QStringLiteral("ideAmbiente"))) {
        TIdeAmbiente& ide = infoAmbiente.ideAmbiente;
        ide.codAmb = leitor.Campo(g, QStringLiteral("codAmb"));
        ide.iniValid = leitor.Campo(g, QStringLiteral("iniValid"));
        ide.fimValid = leitor.Campo(g, QStringLiteral("fimValid"));
    }
    // Inclusion is what remains when neither element below is found; setting it first keeps the
    // object's former mode from lingering.
    ModoLancamento = mlInclusao;
    if (leitor.Grupo(QStringLiteral("alteracao"))) {
        ModoLancamento = mlAlteracao;
        // The accessor is called only when the group exists; otherwise novaValidadeInst() would
        // become true and GerarXML would write a period the document never had.
        if (const auto g = leitor.Grupo(QStringLiteral("novaValidade"))) {
            infoAmbiente.novaValidade().IniValid = leitor.Campo(g, QStringLiteral("iniValid"));
            infoAmbiente.novaValidade().FimValid = leitor.Campo(g, QStringLiteral("fimValid"));
        }
    } else if (leitor.Grupo(QStringLiteral("exclusao"))) {
        ModoLancamento = mlExclusao;
    }
    return true;
}

} // namespace qv::esocial
