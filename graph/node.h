// The node record shared by every operator kind, and the two operations every
// operator uses to read its inputs. Values between nodes are raw 32-bit words
// typed by the slot's ParamType; a link lives in the consuming input as
// (source node index, source output index). What a node does when it runs is
// its kind's `run`; when it runs is decided by NodeGraph::evaluateFrame.
#pragma once
#include <array>
#include <bit>
#include <cstdint>

class NodeGraph;

enum class ParamType : int32_t {
    Int = 0,
    Float = 1,
    Texture = 2,
    Image = 3,
    StorageBuffer = 4,
    Program = 8,
    Framebuffer = 9,
};

// The kind byte of the project data, and the index into nodeFactories.
enum class NodeKind : int32_t {
    Pyramid = 0,
    Add = 1,
    Clear = 2,
    Group = 3,
    Target = 4,
    Pass = 5,
    TargetPass = 6,
    Text = 7,
    Attachment = 8,
    Multiply = 9,
    Time = 10,
    Clip = 11,
    Sync = 12,
};
inline constexpr int kNodeKindCount = 13;
const char* nodeKindName(int32_t kind);
// "int", "float", ... as the readable form names the types; null for a
// number that is none.
const char* paramTypeName(int32_t type);
// The kinds whose run draws (a clear, a pass, a pyramid, text); the
// per-node timings and the first frame's bar steps go by them.
bool isDrawingKind(int32_t kind);

inline constexpr int kMaxSlots = 1024;
// The project's marker for "unlinked but counts as a framebuffer source".
inline constexpr int32_t kScreenSource = -31337;

inline float wordToFloat(uint32_t w) { return std::bit_cast<float>(w); }
inline uint32_t floatToWord(float f) { return std::bit_cast<uint32_t>(f); }
inline int32_t wordToInt(uint32_t w) { return static_cast<int32_t>(w); }
inline uint32_t intToWord(int32_t i) { return static_cast<uint32_t>(i); }

struct NodeInput {
    int32_t source = 0;  // node index feeding this input; negative: unlinked
    uint32_t value = 0;  // unlinked: the constant; linked: the source output index
    int32_t type = 0;    // ParamType
};

struct NodeOutput {
    uint32_t value = 0;
    int32_t type = 0;          // ParamType
    int32_t passThrough = -1;  // input copied here after every evaluation; -1 none
};

class Node {
public:
    Node() = default;
    virtual ~Node() = default;
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    // The operator's work; called only by NodeGraph::evaluateNode.
    virtual void run() {}

    // Address of the word input i stands for now. Negative i counts from the
    // end (-1 is the last input). A linked input shows its source's output; an
    // unlinked one (any negative source) shows its own stored value.
    uint32_t* resolveInput(int i);
    float inputFloat(int i) { return wordToFloat(*resolveInput(i)); }
    int32_t inputInt(int i) { return wordToInt(*resolveInput(i)); }
    bool isLinked(int i) const { return inputs[index(i)].source >= 0; }

    // True when the third-to-last input (the framebuffer of clears, passes and
    // attachment lookups) has a source other than -1.
    bool hasFramebufferSource() const;

    // Where input i's word comes from before anything has run: followed back
    // through the pass-throughs that will carry it, the first input that is
    // unlinked or linked to an output its node writes itself. Null node when
    // a link or pass-through points nowhere, or the chain does not end.
    struct InputOrigin {
        Node* node = nullptr;
        int input = 0;
    };
    InputOrigin originOf(int i);

    void setOutputFloat(int j, float v) { outputs[j].value = floatToWord(v); }
    void setOutputInt(int j, int32_t v) { outputs[j].value = intToWord(v); }
    float outputFloat(int j) const { return wordToFloat(outputs[j].value); }
    int32_t outputInt(int j) const { return wordToInt(outputs[j].value); }

    int32_t outputCount = 0;
    int32_t inputCount = 0;
    std::array<NodeInput, kMaxSlots> inputs{};
    std::array<uint32_t, kMaxSlots> lastSeen{};
    std::array<NodeOutput, kMaxSlots> outputs{};
    bool evaluated = false;
    int32_t lastRunFrame = 0;
    bool visiting = false;
    bool forcedRun = true;

    int32_t kind = -1;           // NodeKind this node was created as
    NodeGraph* graph = nullptr;  // the graph that owns the node

private:
    int index(int i) const { return i < 0 ? i + inputCount : i; }
};

// Common base of the kinds that draw with a built-in program.
class ProgramNode : public Node {
public:
    virtual int firstParameterIndex() const { return 1; }
    virtual int programInputIndex() const { return 0; }
    virtual int programIndex() { return inputInt(programInputIndex()); }
};
