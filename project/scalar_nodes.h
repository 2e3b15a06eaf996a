// The four scalar operators: GroupNode copies its inputs to its outputs word
// for word, AddNode and MultiplyNode combine two floats in single precision,
// TimeNode brings the graph's clock in as graph time. They draw nothing, own
// nothing beyond the node record and never ask to be run again; when they run
// is the frame evaluation's business.
#pragma once
#include "graph/node.h"

class GroupNode : public Node {
public:
    void run() override;
};

class AddNode : public Node {
public:
    void run() override;
};

class MultiplyNode : public Node {
public:
    void run() override;
};

class TimeNode : public Node {
public:
    void run() override;
};
