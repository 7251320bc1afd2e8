#pragma once

// The parsed form of a formula, shared by its evaluation (Formula.cpp) and its
// translation into a statement's WHERE (FormulaSql.cpp). Only those two use this header.
#include <memory>
#include <vector>

#include "platform/db/Variant.h"
#include "platform/print/Formula.h"
#include "platform/print/FormulaTokens.h"

namespace fu::print {

struct Formula::Node {
    enum class Op {
        Constant,
        Field,
        FormulaRef,
        Not,
        Negate,
        And,
        Or,
        Compare,
        Add,
        Subtract,
        Multiply,
        Divide,
        Concat
    };
    Op op = Op::Constant;
    formula::Tok compare = formula::Tok::Eq;  // for Compare
    ValueType type = ValueType::Boolean;
    fu::db::Variant constant;
    int index = -1;  // column or formula index
    std::unique_ptr<Node> left, right;
};

namespace formula {

// The parts of a condition joined by AND at its top, in order.
void conjuncts(const Formula::Node& n, std::vector<const Formula::Node*>& out);
// Marks the row positions a node reads itself; `formulas` is set when it names a formula field.
void collectFields(const Formula::Node& n, std::vector<bool>& used, bool& formulas);

}  // namespace formula

}  // namespace fu::print
