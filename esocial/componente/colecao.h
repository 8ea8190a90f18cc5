#pragma once
// The lists inside an event's groups (exams, risk factors, EPIs, parts hit and
// so on): New (and Add) appends an item and returns it; the items keep their
// place in memory while the list grows, so a returned item can be filled after
// further items are added.
#include <cstddef>
#include <deque>

namespace qv::esocial {

template <class T> class TColecaoItens {
public:
    T& New() { return m_itens.emplace_back(); }
    T& Add() { return New(); }
    int Count() const { return int(m_itens.size()); }
    T& Items(int i) { return m_itens.at(std::size_t(i)); }
    const T& Items(int i) const { return m_itens.at(std::size_t(i)); }
    void Clear() { m_itens.clear(); }
    auto begin() { return m_itens.begin(); }
    auto end() { return m_itens.end(); }
    auto begin() const { return m_itens.begin(); }
    auto end() const { return m_itens.end(); }

private:
    std::deque<T> m_itens;
};

} // namespace qv::esocial
