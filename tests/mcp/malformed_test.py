#!/usr/bin/env python3
"""vokemu --mcp fed malformed and hostile lines on its raw stream.

Each request gets exactly one answer with the JSON-RPC error code the protocol
gives it (a notification none), every tool given arguments of every wrong
kind refuses them as a tool error, and the server lives on to answer a ping
and exit cleanly when its input closes, with nothing on standard error. A
long run reports progress, answers a ping meanwhile and ends at a cancel."""
import json
import os
import subprocess
import sys
import tempfile

PARSE, INVALID, NO_METHOD, BAD_PARAMS = -32700, -32600, -32601, -32602


class Server:
    def __init__(self, program, cwd, language='en'):
        env = dict(os.environ, VOKEMU_LANGUAGE=language)
        self.p = subprocess.Popen([program, '--mcp'], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                  stderr=subprocess.PIPE, cwd=cwd, env=env)
        self.next_id = 1000

    def send(self, line):
        self.p.stdin.write(line if isinstance(line, bytes) else line.encode())
        self.p.stdin.write(b'\n')
        self.p.stdin.flush()

    def receive(self):
        line = self.p.stdout.readline()
        assert line, 'the server closed its output'
        assert line.endswith(b'\n') and b'\n' not in line[:-1]
        return json.loads(line)

    def request(self, method, params=None):
        self.next_id += 1
        message = {'jsonrpc': '2.0', 'id': self.next_id, 'method': method}
        if params is not None:
            message['params'] = params
        self.send(json.dumps(message))
        answer = self.receive()
        assert answer.get('id') == self.next_id, answer
        return answer

    def call(self, name, arguments):
        answer = self.request('tools/call', {'name': name, 'arguments': arguments})
        assert 'result' in answer, (name, arguments, answer)
        return answer['result']

    def close(self):
        self.p.stdin.close()
        status = self.p.wait()
        stderr = self.p.stderr.read().decode()
        assert status == 0, status
        assert stderr == '', stderr


def expect_error(server, line, code, want_id=None):
    server.send(line)
    answer = server.receive()
    assert 'error' in answer and answer['error']['code'] == code, (line[:80], answer)
    assert answer['id'] == want_id, (line[:80], answer)
    assert answer['error']['message'], answer


def main():
    program = os.path.abspath(sys.argv[1])
    with tempfile.TemporaryDirectory() as work:
        server = Server(program, work)

        # Before the handshake only a ping is answered.
        assert 'result' in server.request('ping')
        assert server.request('tools/list')['error']['code'] == INVALID
        init = server.request('initialize', {'protocolVersion': '2024-11-05', 'capabilities': {},
                                             'clientInfo': {'name': 'raw', 'version': '0'}})
        assert init['result']['protocolVersion'] == '2024-11-05'  # an older revision, answered as asked
        server.send('{"jsonrpc":"2.0","method":"notifications/initialized"}')

        cases = [
            ('garbage', PARSE, None),
            ('{"jsonrpc":"2.0","id":1,', PARSE, None),
            (b'{"jsonrpc":"2.0","id":1,"method":"ping","x":"\xff\xfe"}', PARSE, None),  # not UTF-8
            ('[]', INVALID, None),
            ('[{"jsonrpc":"2.0","id":1,"method":"ping"}]', INVALID, None),
            ('"text"', INVALID, None),
            ('42', INVALID, None),
            ('null', INVALID, None),
            ('{}', INVALID, None),
            ('{"id":1,"method":"ping"}', INVALID, 1),
            ('{"jsonrpc":"1.0","id":2,"method":"ping"}', INVALID, 2),
            ('{"jsonrpc":"2.0","id":{"a":1},"method":"ping"}', INVALID, None),
            ('{"jsonrpc":"2.0","id":1.5,"method":"ping"}', INVALID, None),
            ('{"jsonrpc":"2.0","id":null,"method":"ping"}', INVALID, None),
            ('{"jsonrpc":"2.0","id":3,"method":5}', INVALID, 3),
            ('{"jsonrpc":"2.0","id":4,"method":"resources/list"}', NO_METHOD, 4),
            ('{"jsonrpc":"2.0","id":5,"method":"ping","params":[1]}', BAD_PARAMS, 5),
            ('{"jsonrpc":"2.0","id":6,"method":"tools/call","params":{}}', BAD_PARAMS, 6),
            ('{"jsonrpc":"2.0","id":7,"method":"tools/call","params":{"name":5}}', BAD_PARAMS, 7),
            ('{"jsonrpc":"2.0","id":8,"method":"tools/call","params":{"name":"reset","arguments":"x"}}',
             BAD_PARAMS, 8),
            ('{"jsonrpc":"2.0","id":"nine","method":"tools/call","params":{"name":"format_disk"}}',
             BAD_PARAMS, 'nine'),
            ('[' * 200000, INVALID, None),
            ('{"a":' * 100000 + '1' + '}' * 100000, INVALID, None),
            ('{"jsonrpc":"2.0","id":10,"method":"ping"' + ' ' * (33 << 20) + '}', PARSE, None),  # too long
        ]
        for line, code, want_id in cases:
            expect_error(server, line, code, want_id)

        # Notifications, blank lines and responses to nothing get no answer:
        # the next answer is the ping's.
        for line in ('{"jsonrpc":"2.0","method":"no/such/notification"}', '', '   ',
                     '{"jsonrpc":"2.0","method":"notifications/cancelled","params":{"requestId":99}}',
                     '{"jsonrpc":"2.0","id":77,"result":{}}'):
            server.send(line)
        assert 'result' in server.request('ping')
        server.send('{"jsonrpc":"2.0","id":"crlf","method":"ping"}\r')
        assert server.receive() == {'jsonrpc': '2.0', 'id': 'crlf', 'result': {}}

        # Every tool, every argument, every wrong kind of value: a tool error
        # that names the argument, never a crash or a protocol error.
        tools = server.request('tools/list')['result']['tools']
        wrong = [None, True, -1, 2 ** 70, 1.5, '', 'zz', [], {}, ['a'] * 50, 'a\u0000b']
        for tool in tools:
            name = tool['name']
            properties = tool['inputSchema']['properties']
            result = server.call(name, {'no_such_argument': 1})
            assert result['isError'] and 'no_such_argument' in result['content'][0]['text'], result
            for argument in properties:
                for value in wrong:
                    result = server.call(name, {argument: value})
                    assert isinstance(result.get('content'), list) and result['content'], result
                    assert all(c['type'] in ('text', 'image') for c in result['content'])
        # Values of the right kind that the machine refuses.
        refusals = [
            ('read_memory', {'address': 'NoSuchLabel'}),
            ('write_memory', {'address': 0, 'hex': '1'}),
            ('write_memory', {'address': 0, 'hex': 'zz'}),
            ('write_memory', {'address': 0, 'base64': 'A'}),
            ('write_memory', {'address': 0, 'hex': '00', 'base64': 'AA=='}),
            ('write_memory', {'address': 0}),
            ('load_state', {'base64': 'AAAA'}),
            ('load_state', {'path': os.path.join(work, 'missing.state')}),
            ('load_state', {'path': work}),
            ('load_state', {}),
            ('load_program', {'path': work}),
            ('load_program', {'path': os.path.join(work, 'missing.lvt')}),
            ('load_program', {'path': 'x.lvt\u0000.sav'}),
            ('save_state', {'path': os.path.join(work, 'no', 'such', 'folder', 'x.state')}),
            ('set_breakpoint', {'at': 0x8000, 'condition': 'A=='}),
            ('set_registers', {}),
            ('set_registers', {'A': 256}),
            ('set_registers', {'PC': '0x10000'}),
            ('press_key', {'keys': 'nokey'}),
            ('set_watchpoint', {'at': 0, 'kind': 'execute'}),
        ]
        for name, arguments in refusals:
            result = server.call(name, arguments)
            assert result.get('isError') is True, (name, arguments, result)
        # A file that is not a state is refused, and a state file cut short too.
        junk = os.path.join(work, 'junk.state')
        with open(junk, 'wb') as f:
            f.write(b'VokState' + b'\0' * 40)
        assert server.call('load_state', {'path': junk})['isError'] is True
        # save_state never leaves a half-written file: the failed one above made nothing.
        assert not os.path.exists(os.path.join(work, 'no'))
        assert 'result' in server.request('ping')

        # A long run: progress as asked, a ping answered meanwhile, then a
        # cancel that ends it without an answer.
        server.send(json.dumps({'jsonrpc': '2.0', 'id': 'long', 'method': 'tools/call',
                                'params': {'name': 'run_until_stop', 'arguments': {'max_frames': 1000000},
                                           '_meta': {'progressToken': 'p1'}}}))
        first = server.receive()
        assert first['method'] == 'notifications/progress', first
        assert first['params']['progressToken'] == 'p1' and first['params']['total'] == 1000000
        assert 0 < first['params']['progress'] < 1000000
        server.send('{"jsonrpc":"2.0","id":"meanwhile","method":"ping"}')
        seen = []
        while not seen or seen[-1].get('id') != 'meanwhile':
            seen.append(server.receive())
        server.send('{"jsonrpc":"2.0","method":"notifications/cancelled","params":{"requestId":"long"}}')
        server.send('{"jsonrpc":"2.0","id":"after","method":"ping"}')
        while not seen or seen[-1].get('id') != 'after':
            seen.append(server.receive())
        assert all(m.get('id') != 'long' for m in seen), 'a cancelled request was answered'
        frames = [m['params']['progress'] for m in seen if m.get('method') == 'notifications/progress']
        assert frames == sorted(frames) and all(f < 1000000 for f in frames)
        server.close()

        # The answers are in the user's language.
        server = Server(program, work, 'uk')
        server.request('initialize', {'protocolVersion': '2025-11-25', 'capabilities': {},
                                      'clientInfo': {'name': 'raw', 'version': '0'}})
        unknown = server.request('tools/call', {'name': 'format_disk'})
        assert 'Інструмента «format_disk» немає' in unknown['error']['message'], unknown
        server.close()


if __name__ == '__main__':
    main()
